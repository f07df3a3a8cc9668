#pragma once

#include <string>
#include <string_view>

// A JSON string of a record text (a title), its characters read as the
// window shows them.
std::string JsonFromTitle(std::string_view text);
// A JSON string of bytes from the system (a path, an errno text): UTF-8
// kept, any byte that is not part of valid UTF-8 taken as the Latin-1
// character of that value.
std::string JsonFromBytes(std::string_view bytes);
