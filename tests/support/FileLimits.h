#pragma once

#include <sys/resource.h>

#include <string>

// Writes fail part-way once a file would pass the size limit (even for root),
// as on a full disk, while an object of this class lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Whether the folder holds exactly one entry, of this name.
bool OnlyFileIn(const std::string& folder, const std::string& name);
