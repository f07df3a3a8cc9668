# embed_file(INPUT OUTPUT SYMBOL): writes the bytes of INPUT as a C++ array
# SYMBOL with SYMBOL_size beside it, at configure time; a change to INPUT
# configures again.
function(embed_file input output symbol)
    file(READ "${input}" bytes HEX)
    string(LENGTH "${bytes}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
    file(CONFIGURE OUTPUT "${output}" CONTENT
        "#include <cstddef>\n\nextern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}_size;\nconst unsigned char ${symbol}[] = {\n${bytes}0};\nconst std::size_t ${symbol}_size = ${size};\n"
        @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
endfunction()
