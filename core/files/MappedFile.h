#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "files/FileMapping.h"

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

    const std::uint8_t* GetData() const {
        return mapping_.IsOpen() ? mapping_.Bytes().data() : nullptr;
    }
    // The low 32 bits of the file size.
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(mapping_.Size()); }
    // The whole size, which a file of 4 GiB or more needs for its headers to be found.
    std::uint64_t GetFullSize() const { return mapping_.Size(); }

    // Runs `read` over the data; false when the file was cut short under it.
    static bool Read(const std::function<void()>& read) { return FileMapping::Read(read); }

private:
    FileMapping mapping_;
};
