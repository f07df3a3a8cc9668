#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

// The bytes of a regular file mapped read-only, which stay as they were for
// as long as they are held, whatever becomes of the file. A read lease has
// the system tell this process before another may open the file for
// writing or truncate it; the bytes are then copied into the process's own
// memory at the same addresses, and only then is the lease let go. So views
// into them need no copy of their own, never see the file change, and never
// outlive the pages under them.
class LeasedFileBytes {
public:
    // Maps the file open for reading on `fd` (which stays the caller's), held
    // once for the caller. Null when it cannot be leased (it is open for
    // writing somewhere, or its file system has no leases) or mapped, is
    // empty, or many files are held so already: the caller then reads it as usual.
    static LeasedFileBytes* Open(int fd);

    LeasedFileBytes(const LeasedFileBytes&) = delete;
    LeasedFileBytes& operator=(const LeasedFileBytes&) = delete;

    std::string_view Bytes() const { return {data_, size_}; }
    bool Holds(const char* text) const { return text >= data_ && text < data_ + size_; }

    void Hold(std::size_t count = 1) noexcept {
        holds_.fetch_add(count, std::memory_order_relaxed);
    }
    // Lets go of one hold; the last unmaps the bytes and ends the lease.
    void Release() noexcept;

    // Bytes of the mappings held now, for measuring.
    static std::size_t MappedBytes();

private:
    friend class LeaseRegistry;

    LeasedFileBytes(int fd, char* data, std::size_t size, std::size_t mapped)
        : fd_(fd), data_(data), size_(size), mapped_(mapped) {}
    ~LeasedFileBytes() = default;

    // The file is about to change: its bytes become the process's own, in
    // place, and the lease ends; false when there was no memory for them.
    // Called with the registry locked.
    bool Detach() noexcept;
    void EndLease() noexcept;

    // The descriptor that holds the lease; -1 once detached.
    int fd_;
    char* data_;
    std::size_t size_;
    // The mapping's length, whole pages.
    std::size_t mapped_;
    std::atomic<std::size_t> holds_{1};
};
