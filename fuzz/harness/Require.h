#pragma once

// Stops the run with the failed condition: libFuzzer then keeps the input as a
// finding, and a replayed input fails its test.
[[noreturn]] void FuzzFailure(const char* condition, const char* file, int line);

#define FUZZ_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : FuzzFailure(#condition, __FILE__, __LINE__))
