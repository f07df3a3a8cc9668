/*
 * Prints the failed check to stderr, then aborts without running exit handlers.
 */
#include "harness/Require.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailure(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}
