/*
 * Turns lint levels into names and back through one array, whose order must follow LintLevel; an
 * unknown name, or one in other case, gives nullopt.
 */
#include "quality/LintFinding.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 3> kNames = {"note", "warning", "error"};

}  // namespace

std::string_view LintLevelName(LintLevel level) {
    return kNames[static_cast<std::size_t>(level)];
}

std::optional<LintLevel> LintLevelNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<LintLevel>(i);
        }
    }
    return std::nullopt;
}
