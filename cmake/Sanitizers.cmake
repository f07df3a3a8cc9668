if(RUVO_SANITIZE)
    set(ruvo_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${ruvo_sanitizer_flags})
    add_link_options(${ruvo_sanitizer_flags})
endif()
