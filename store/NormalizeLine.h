#pragma once

#include <string>
#include <string_view>

// Every run of blanks, tabs, CRs and LFs becomes one blank and trailing blanks
// go, but the first character always stays: a line of white space alone
// becomes a single blank.
std::string NormalizeLine(std::string_view line);
