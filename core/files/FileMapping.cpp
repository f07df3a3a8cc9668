#include "files/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "files/BusErrorGuard.h"
#include "files/UniqueFd.h"

FileMapping::~FileMapping() {
    Close();
}

FileMapping::Outcome FileMapping::Open(const std::string& path) {
    if (!Close()) {
        error_ = errno;
        return Outcome::Failed;
    }
    error_ = 0;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0) {
        error_ = errno;
        return Outcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        return Outcome::NotRegular;
    }
    if (static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) {
        error_ = EFBIG;
        return Outcome::Failed;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > 0) {
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
        if (view == MAP_FAILED) {
            error_ = errno;
            return Outcome::Failed;
        }
        view_ = static_cast<const std::uint8_t*>(view);
    }
    size_ = size;
    open_ = true;
    return Outcome::Mapped;
}

bool FileMapping::Close() {
    if (view_ != nullptr) {
        if (::munmap(const_cast<std::uint8_t*>(view_), size_) != 0) {
            return false;
        }
        view_ = nullptr;
    }
    size_ = 0;
    open_ = false;
    return true;
}

void FileMapping::AdviseSequential() const {
    if (view_ != nullptr) {
        ::madvise(const_cast<std::uint8_t*>(view_), size_, MADV_SEQUENTIAL);
    }
}

bool FileMapping::Read(const std::function<void()>& read) {
    const BusErrorGuard guard;
    return BusErrorGuard::Run(read);
}
