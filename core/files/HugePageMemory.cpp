#include "files/HugePageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace HugePageMemory {

std::size_t RoundUp(std::size_t bytes) {
    if (bytes > SIZE_MAX - kHugePage) {
        throw std::bad_alloc();
    }
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* Map(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    bytes = RoundUp(bytes);
    if (bytes > SIZE_MAX - kHugePage) {
        throw std::bad_alloc();
    }
    // One huge page more than needed, then the ends off the alignment are unmapped again.
    const std::size_t span = bytes + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t head = aligned - start;
    if (head != 0) {
        ::munmap(raw, head);
    }
    if (span - head - bytes != 0) {
        ::munmap(reinterpret_cast<void*>(aligned + bytes), span - head - bytes);
    }
    void* memory = reinterpret_cast<void*>(aligned);
    // A hint: where the system has no huge pages, 4 KiB ones serve.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void Unmap(void* memory, std::size_t bytes) noexcept {
    if (memory != nullptr) {
        ::munmap(memory, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    }
}

}  // namespace HugePageMemory
