#include "harness/FilePass.h"

#include <functional>

bool TakesFilePass(std::string_view input) {
    // The standard library's hash has no seed that changes from run to run.
    return std::hash<std::string_view>{}(input) % 64 == 0;
}
