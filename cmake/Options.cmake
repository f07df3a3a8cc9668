option(RUVO_BUILD_TESTS "Build the unit and dialog tests" ON)
option(RUVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(RUVO_WERROR "Treat compiler warnings as errors" OFF)
option(RUVO_BUILD_BENCH "Build the benchmarks (needs the tests for their PE builder)" OFF)
