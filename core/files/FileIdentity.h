#pragma once

#include <string>

// Whether two paths name the same file: the same text, or the same device and inode.
bool SameFile(const std::string& first, const std::string& second);
