#include "files/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

CMappedFile::~CMappedFile() {
    Close();
}

bool CMappedFile::Open(const std::string& path) {
    if (open_ && !Close()) {
        return false;
    }
    UniqueFd file = OpenRegularFileForReading(path.c_str());
    struct stat info {};
    if (!file.IsValid() || ::fstat(file.Get(), &info) != 0 || info.st_size <= 0) {
        return false;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    void* view =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (view == MAP_FAILED) {
        return false;
    }
    file_ = std::move(file);
    sizeLow_ = static_cast<std::uint32_t>(size);
    view_ = static_cast<const std::uint8_t*>(view);
    viewLength_ = static_cast<std::size_t>(size);
    open_ = true;
    return true;
}

bool CMappedFile::Close() {
    if (!open_) {
        return true;
    }
    if (view_ != nullptr) {
        if (::munmap(const_cast<std::uint8_t*>(view_), viewLength_) != 0) {
            return false;
        }
        view_ = nullptr;
        viewLength_ = 0;
    }
    file_.Reset();
    sizeLow_ = 0;
    open_ = false;
    return true;
}
