#pragma once

#include <string>
#include <string_view>

// Every run of blanks, tabs, CRs and LFs becomes one blank and trailing blanks
// go, but the first character always stays: a line of white space alone
// becomes a single blank.
std::string NormalizeLine(std::string_view line);
// The same into a buffer the caller reuses from line to line.
void NormalizeLineInto(std::string_view line, std::string& out);
// The normalised line: `line` itself when it is normal already (most are),
// else the buffer holding its normal form.
std::string_view NormalizedLine(std::string_view line, std::string& buffer);

// A piece of a line up to its first CR or LF: the line as the readers see it.
std::string_view LineBeforeBreak(std::string_view piece);
