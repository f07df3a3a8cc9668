#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The entries of a list that another program wrote (paths, scan lines), each
// ended by `separator` (or by the end), read without trusting its size.
struct ListFile {
    std::vector<std::string> entries;
    // Whether the last entry was ended by the separator, not by the end of the list.
    bool lastEnded = true;
    // Empty when the list was read; else why not, in a few words: a source
    // that is no regular file, FIFO, socket or terminal (a folder, a device
    // such as /dev/zero), a read error, or the entry (counted from 1) longer
    // than the bound, with its first bytes.
    std::string problem;
};

// Reads the list at `path` ("-": standard input). An entry holds at most
// `maxEntry` bytes, its separator not counted; with `separator` '\n' a CR
// before it goes too.
ListFile ReadListFile(const std::string& path, char separator, std::size_t maxEntry);
