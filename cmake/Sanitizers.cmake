if(RUVO_SANITIZE)
    set(ruvo_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${ruvo_sanitizer_flags})
    add_link_options(${ruvo_sanitizer_flags})
endif()
if(RUVO_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "RUVO_BUILD_FUZZERS needs clang for libFuzzer (the fuzz preset sets it)")
    endif()
    # Everything is instrumented for coverage; only the fuzz executables link
    # libFuzzer's own main (fuzz/CMakeLists.txt).
    set(ruvo_fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(-fsanitize=fuzzer-no-link ${ruvo_fuzz_flags})
    add_link_options(${ruvo_fuzz_flags})
endif()
