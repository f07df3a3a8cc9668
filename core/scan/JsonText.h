#pragma once

#include <string>
#include <string_view>

// A JSON string of a record text (a title), its characters read as the
// window shows them.
std::string JsonFromTitle(std::string_view text);
// A JSON string of bytes from the system (a path, an errno text): UTF-8
// kept, any byte that is not part of valid UTF-8 written as the lone
// surrogate \udcXX of its value (XX from 80 to ff), as Python's
// surrogateescape reads it, so that every byte string has a string of its own.
std::string JsonFromBytes(std::string_view bytes);
