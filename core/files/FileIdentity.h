#pragma once

#include <string>

// Whether two paths name the same file: the same text, the same device and
// inode, or, where a file is still to be made, the same name in the same
// folder once links are followed.
bool SameFile(const std::string& first, const std::string& second);
