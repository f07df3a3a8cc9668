#pragma once

#include <string>
#include <string_view>

// Bytes as a terminal may show them: valid UTF-8 kept (tab, line feed and
// carriage return too, when `lines` are kept), every other byte (a control
// character, or one that is not part of valid UTF-8) written "\xHH". So a
// file name can neither print as replacement characters nor send the
// terminal an escape sequence.
enum class LineBreaks { Keep, Escape };
std::string EscapedForTerminal(std::string_view bytes, LineBreaks lines = LineBreaks::Keep);
