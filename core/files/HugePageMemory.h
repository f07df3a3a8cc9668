#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Set where the build runs under AddressSanitizer, which wants every block
// from its own allocator to see reads past it.
#if defined(__SANITIZE_ADDRESS__)
#define RUVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUVO_ADDRESS_SANITIZER 1
#endif
#endif

// Anonymous memory in whole huge pages, at a huge page's alignment, with the
// system asked to back it with huge pages where it has them: a first touch
// then costs one fault a huge page rather than one every 4 KiB.
namespace HugePageMemory {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages; throws std::bad_alloc past the largest.
std::size_t RoundUp(std::size_t bytes);
// Memory of `bytes` rounded up to whole huge pages; null for none; throws
// std::bad_alloc.
void* Map(std::size_t bytes);
// Gives back memory from Map with the size it was asked for; null is ignored.
void Unmap(void* memory, std::size_t bytes) noexcept;

}  // namespace HugePageMemory

// Allocates arrays of half a huge page or more (the sort keys and record
// lists of a large database) in whole huge pages, and smaller ones from the
// heap. Under AddressSanitizer every array comes from the heap, so that a
// read past one is caught.
template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (InHugePages(count)) {
            return static_cast<T*>(HugePageMemory::Map(count * sizeof(T)));
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* array, std::size_t count) noexcept {
        if (InHugePages(count)) {
            HugePageMemory::Unmap(array, count * sizeof(T));
        } else {
            std::allocator<T>().deallocate(array, count);
        }
    }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }

    // Whether arrays of `count` and of `other` elements take the same memory,
    // so that one can become the other in place.
    static bool SameMemory(std::size_t count, std::size_t other) {
        return InHugePages(count) && InHugePages(other) &&
               HugePageMemory::RoundUp(count * sizeof(T)) ==
                   HugePageMemory::RoundUp(other * sizeof(T));
    }

private:
    static bool InHugePages(std::size_t count) {
#ifdef RUVO_ADDRESS_SANITIZER
        static_cast<void>(count);
        return false;
#else
        return count > 0 && count >= HugePageMemory::kHugePage / 2 / sizeof(T);
#endif
    }
};

// A vector that may grow large.
template <class T>
using LargeVector = std::vector<T, HugePageAllocator<T>>;
