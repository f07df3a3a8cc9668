#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/UniqueFd.h"

// One whole file mapped read-only. An empty file, a folder or anything but a
// regular file cannot be opened.
class CMappedFile {
public:
    CMappedFile() = default;
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;
    virtual ~CMappedFile();

    bool Open(const std::string& path);
    bool Close();

    const std::uint8_t* GetData() const { return open_ ? view_ : nullptr; }
    // The low 32 bits of the file size.
    std::uint32_t GetSize() const { return open_ ? sizeLow_ : 0; }

private:
    UniqueFd file_;
    std::uint32_t sizeLow_ = 0;
    const std::uint8_t* view_ = nullptr;
    std::size_t viewLength_ = 0;
    bool open_ = false;
};
