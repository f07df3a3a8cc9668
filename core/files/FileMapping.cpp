/*
 * Gives the bytes of a regular file through one read-only view, either mapped from the file or
 * read into a caller's reusable huge-page buffer. Open closes the previous view, checks type and
 * size, then takes one of the two ways. The flag mapped_ records which, because Close may unmap
 * only a mapping, while the buffer's memory stays with the ReadBuffer.
 */
#include "files/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "files/BusErrorGuard.h"
#include "files/HugePageMemory.h"
#include "files/UniqueFd.h"

#ifdef RUVO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) \
    (static_cast<void>(address), static_cast<void>(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) \
    (static_cast<void>(address), static_cast<void>(size))
#endif

ReadBuffer::~ReadBuffer() {
    // The poison marks belong to the addresses, so they are lifted before the memory goes back and
    // something else is mapped there.
    ASAN_UNPOISON_MEMORY_REGION(data_, capacity_);
    HugePageMemory::Unmap(data_, capacity_);
}

std::uint8_t* ReadBuffer::Reserve(std::size_t size) {
    if (size > capacity_) {
        const std::size_t bytes = HugePageMemory::RoundUp(size);
        ASAN_UNPOISON_MEMORY_REGION(data_, capacity_);
        HugePageMemory::Unmap(data_, capacity_);
        // Cleared before Map, which may throw: the destructor then finds nothing to unmap instead
        // of unmapping the old memory twice.
        data_ = nullptr;
        capacity_ = 0;
        data_ = static_cast<std::uint8_t*>(HugePageMemory::Map(bytes));
        capacity_ = bytes;
    }
    ASAN_UNPOISON_MEMORY_REGION(data_, size);
    // After Reserve(5) on a fresh buffer of 2097152 bytes, the first 5 are usable and the other
    // 2097147 poisoned.
    ASAN_POISON_MEMORY_REGION(data_ + size, capacity_ - size);
    return data_;
}

FileMapping::~FileMapping() {
    Close();
}

bool FileMapping::ReadInto(int fd, ReadBuffer& buffer) {
    std::uint8_t* bytes = buffer.Reserve(size_);
    std::size_t got = 0;
    while (got < size_) {
        const ssize_t read = ::pread(fd, bytes + got, size_ - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 bytes before size_ is reached means the file got shorter; errno is not set
        // then, so EIO stands in.
        if (read <= 0) {
            error_ = read < 0 ? errno : EIO;
            return false;
        }
        got += static_cast<std::size_t>(read);
    }
    view_ = bytes;
    return true;
}

FileMapping::Outcome FileMapping::Open(const std::string& path, ReadBuffer* buffer) {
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
    size_ = static_cast<std::size_t>(info.st_size);
    // An empty file takes neither branch, since mmap refuses a length of 0: it opens with a null
    // view.
    if (size_ > 0 && buffer != nullptr && size_ <= kReadLimit) {
        if (!ReadInto(fd.Get(), *buffer)) {
            size_ = 0;
            return Outcome::Failed;
        }
    } else if (size_ > 0) {
        void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
        if (view == MAP_FAILED) {
            error_ = errno;
            size_ = 0;
            return Outcome::Failed;
        }
        view_ = static_cast<const std::uint8_t*>(view);
        mapped_ = true;
    }
    open_ = true;
    return Outcome::Mapped;
}

bool FileMapping::Close() {
    if (mapped_) {
        // On failure view_, size_ and mapped_ stay as they were, so a later Close can try again.
        if (::munmap(const_cast<std::uint8_t*>(view_), size_) != 0) {
            return false;
        }
        mapped_ = false;
    }
    view_ = nullptr;
    size_ = 0;
    open_ = false;
    return true;
}

void FileMapping::AdviseSequential() const {
    if (mapped_) {
        ::madvise(const_cast<std::uint8_t*>(view_), size_, MADV_SEQUENTIAL);
    }
}

bool FileMapping::Read(const std::function<void()>& read) {
    const BusErrorGuard guard;
    return BusErrorGuard::Run(read);
}
