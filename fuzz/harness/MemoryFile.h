#pragma once

#include <string>
#include <string_view>

#include "files/UniqueFd.h"

// A file held in memory only, named by a path (/proc/self/fd/N) for the code
// that opens files by name. One per process, refilled for every input, keeps
// the runs free of disk writes.
class MemoryFile {
public:
    MemoryFile();

    // Replaces the contents; the path of the file.
    const std::string& Fill(std::string_view bytes);
    const std::string& Path() const { return path_; }

private:
    UniqueFd fd_;
    std::string path_;
};
