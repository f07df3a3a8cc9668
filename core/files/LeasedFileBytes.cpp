#include "files/LeasedFileBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/HugePageMemory.h"

namespace {

// The descriptor the lease-break signal's handler writes to; -1 until the
// watcher runs.
std::atomic<int> breakPipeWriter{-1};

// Passes the leased descriptor the system names on to the watcher: all a
// signal handler may safely do.
void OnLeaseBreak(int signal, siginfo_t* info, void*) {
    const int saved = errno;
    // A lease's break names its descriptor; anything else stands for every lease.
    const int fd = signal != SIGIO && info->si_code == POLL_MSG ? info->si_fd : -1;
    const int writer = breakPipeWriter.load(std::memory_order_relaxed);
    if (writer >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(writer, &fd, sizeof fd);
    }
    errno = saved;
}

int LeaseBreakSignal() {
    return SIGRTMIN + 4;
}

// File systems whose files change only through this system's calls, which
// break leases. On a network or user-space file system a lease is only
// local: the file could change or shrink elsewhere, under the mapping.
bool ChangesOnlyHere(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) {
        return false;
    }
    switch (static_cast<std::uint64_t>(info.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
        case 0xCA451A4E:  // bcachefs
            return true;
        default:
            return false;
    }
}

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// `size` bytes of the file on `fd` mapped read-only at a huge page's
// boundary, so that the system can map the file's pages in huge pages where
// its cache holds them so; null when it cannot be mapped.
char* MapAligned(int fd, std::size_t size, std::size_t mapped) {
    constexpr std::size_t kAlign = HugePageMemory::kHugePage;
    if (mapped > SIZE_MAX - kAlign) {
        return nullptr;
    }
    void* reserved = ::mmap(nullptr, mapped + kAlign, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    auto* const start = static_cast<char*>(reserved);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
    auto* const aligned = start + ((kAlign - address % kAlign) % kAlign);
    if (aligned > start) {
        ::munmap(start, static_cast<std::size_t>(aligned - start));
    }
    const std::size_t after =
        static_cast<std::size_t>(start + mapped + kAlign - (aligned + mapped));
    if (after > 0) {
        ::munmap(aligned + mapped, after);
    }
    if (::mmap(aligned, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(aligned, mapped);
        return nullptr;
    }
    ::madvise(aligned, mapped, MADV_HUGEPAGE);
    return aligned;
}

// Ends a lease taken on `fd` and closes it.
void EndLeaseOn(int fd) noexcept {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
}

// A descriptor of the file open on `fd` with an open file of its own, so
// that its lease and its signal are its own and not those of `fd`'s users.
int OwnDescriptor(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Between two tries at copying bytes whose copy failed (memory), while the
// writer waits for them.
constexpr int kRetryMilliseconds = 100;

}  // namespace

// The mappings held now, and the thread that detaches one whose lease breaks.
class LeaseRegistry {
public:
    static LeaseRegistry& Instance() {
        // Never destroyed: mappings may be let go after static destruction.
        static auto* const registry = new LeaseRegistry;
        return *registry;
    }

    LeasedFileBytes* Open(int fd) {
        if (!ready_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        const std::lock_guard lock(mutex_);
        // Each leased file holds a descriptor: a process that reads many
        // files must still have descriptors for everything else.
        if (std::count_if(live_.begin(), live_.end(), [](const LeasedFileBytes* bytes) {
                return bytes->fd_ >= 0;
            }) >= static_cast<std::ptrdiff_t>(kMostLeased)) {
            return nullptr;
        }
        const int own = OwnDescriptor(fd);
        if (own < 0) {
            return nullptr;
        }
        // The lease is taken with the registry locked, so a break that comes
        // at once waits for the mapping to be listed.
        if (!ChangesOnlyHere(own) || ::fcntl(own, F_SETSIG, LeaseBreakSignal()) != 0 ||
            ::fcntl(own, F_SETLEASE, F_RDLCK) != 0) {
            ::close(own);
            return nullptr;
        }
        struct stat info {};
        if (::fstat(own, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
            EndLeaseOn(own);
            return nullptr;
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        const std::size_t mapped = (size + PageSize() - 1) / PageSize() * PageSize();
        char* const data = mapped >= size ? MapAligned(own, size, mapped) : nullptr;
        if (data == nullptr) {
            EndLeaseOn(own);
            return nullptr;
        }
        auto* const bytes = new (std::nothrow) LeasedFileBytes(own, data, size, mapped);
        try {
            if (bytes == nullptr) {
                throw std::bad_alloc();
            }
            live_.push_back(bytes);
        } catch (const std::bad_alloc&) {
            delete bytes;
            ::munmap(data, mapped);
            EndLeaseOn(own);
            return nullptr;
        }
        return bytes;
    }

    void Forget(LeasedFileBytes* bytes) noexcept {
        const std::lock_guard lock(mutex_);
        live_.erase(std::remove(live_.begin(), live_.end(), bytes), live_.end());
        ::munmap(bytes->data_, bytes->mapped_);
        bytes->EndLease();
        delete bytes;
    }

    std::size_t MappedBytes() {
        const std::lock_guard lock(mutex_);
        std::size_t total = 0;
        for (const LeasedFileBytes* bytes : live_) {
            total += bytes->mapped_;
        }
        return total;
    }

private:
    static constexpr std::size_t kMostLeased = 64;

    LeaseRegistry() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        breakPipeWriter.store(ends[1], std::memory_order_relaxed);
        struct sigaction action {};
        action.sa_sigaction = OnLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(LeaseBreakSignal(), &action, nullptr) != 0) {
            return;
        }
        // Where the system cannot queue the signal it sends SIGIO, which
        // would end the process; taken here, it detaches every mapping.
        struct sigaction io {};
        if (::sigaction(SIGIO, nullptr, &io) == 0 && io.sa_handler == SIG_DFL) {
            ::sigaction(SIGIO, &action, nullptr);
        }
        try {
            std::thread([this, reader = ends[0]] { Watch(reader); }).detach();
        } catch (const std::exception&) {
            return;
        }
        ready_.store(true, std::memory_order_release);
    }

    void Watch(int reader) {
        // Descriptors whose bytes could not be copied yet, in room of its
        // own so that nothing here allocates; past it, every mapping is.
        std::array<int, kMostLeased> waiting{};
        std::size_t count = 0;
        bool everyOne = false;
        for (;;) {
            pollfd ready{reader, POLLIN, 0};
            const bool retrying = count > 0 || everyOne;
            if (::poll(&ready, 1, retrying ? kRetryMilliseconds : -1) > 0) {
                int fd = -1;
                const ssize_t got = ::read(reader, &fd, sizeof fd);
                if (got != sizeof fd && !(got < 0 && errno == EINTR)) {
                    // Nothing more can be told: no more files are leased.
                    ready_.store(false, std::memory_order_release);
                    return;
                }
                if (got == sizeof fd && (fd < 0 || count == waiting.size())) {
                    everyOne = true;
                } else if (got == sizeof fd) {
                    waiting[count++] = fd;
                }
            }
            const std::lock_guard lock(mutex_);
            const auto detach = [this](int named) {
                bool copied = true;
                for (LeasedFileBytes* bytes : live_) {
                    if (named < 0 || bytes->fd_ == named) {
                        copied = bytes->Detach() && copied;
                    }
                }
                return copied;
            };
            if (everyOne && detach(-1)) {
                everyOne = false;
                count = 0;
            }
            count = static_cast<std::size_t>(
                std::remove_if(waiting.begin(), waiting.begin() + count, detach) - waiting.begin());
        }
    }

    std::mutex mutex_;
    std::vector<LeasedFileBytes*> live_;
    std::atomic<bool> ready_{false};
};

LeasedFileBytes* LeasedFileBytes::Open(int fd) {
    return LeaseRegistry::Instance().Open(fd);
}

void LeasedFileBytes::Release() noexcept {
    if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        LeaseRegistry::Instance().Forget(this);
    }
}

std::size_t LeasedFileBytes::MappedBytes() {
    return LeaseRegistry::Instance().MappedBytes();
}

bool LeasedFileBytes::Detach() noexcept {
    if (fd_ < 0) {
        return true;
    }
    void* copy =
        ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) {
        // The lease is kept, and the copy tried again while the writer waits.
        return false;
    }
    ::madvise(copy, mapped_, MADV_HUGEPAGE);
    std::memcpy(copy, data_, size_);
    ::mprotect(copy, mapped_, PROT_READ);
    // The copy takes the mapping's place in one step: a thread reading the
    // bytes meanwhile sees them the same before and after.
    if (::mremap(copy, mapped_, mapped_, MREMAP_MAYMOVE | MREMAP_FIXED, data_) == MAP_FAILED) {
        ::munmap(copy, mapped_);
        return false;
    }
    EndLease();
    return true;
}

void LeasedFileBytes::EndLease() noexcept {
    if (fd_ >= 0) {
        EndLeaseOn(fd_);
        fd_ = -1;
    }
}
