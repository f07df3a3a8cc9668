#pragma once

#include <string>
#include <string_view>

// 16 bytes a line: the 48 characters of their text, padded with blanks, two
// blanks, one character per byte ("." for unprintable ones and wild bytes), LF.
std::string FormatSignatureDump(std::string_view signature);

// The character a byte is shown as: "." for 0x20 and below, 0x7F and 0xFF.
char ShownCharacter(unsigned char byte);
