#pragma once

#include <string>
#include <string_view>

// Every run of blanks, tabs, CRs and LFs becomes one blank and trailing blanks
// go, but the first character always stays: a line of white space alone
// becomes a single blank.
std::string NormalizeLine(std::string_view line);
// The same into a buffer the caller reuses from line to line.
void NormalizeLineInto(std::string_view line, std::string& out);

// A line as the readers see it, from a line without its LF: its bytes
// before the first CR or NUL, normalised: `line` itself when it is normal
// already (most are), else the buffer holding its normal form.
// `endsAtNul` says whether a NUL ended it.
std::string_view ReadableLine(std::string_view line, std::string& buffer, bool& endsAtNul);
