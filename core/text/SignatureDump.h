#pragma once

#include <string>
#include <string_view>

// 16 bytes a line: the 48 characters of their text, padded with blanks, two
// blanks, one character per byte ("." for unprintable ones and wild bytes), LF.
std::string FormatSignatureDump(std::string_view signature);

// The low 8 bits of the hexadecimal number at the start of the text (0 when
// it starts with no hexadecimal digit): "41" gives 0x41, "8?" 8, "??" 0.
unsigned char LeadingHexByte(std::string_view text);

// The character a byte is shown as: "." for 0x20 and below, 0x7F and 0xFF.
char ShownCharacter(unsigned char byte);
