/*
 * Replaces the global operator new and delete so that a test can make memory run out at a chosen
 * point. Each operator new goes through Allocate or AllocateAligned, which ask Spend first and
 * only then take memory from the C library. AllocationLimit itself holds no data: its constructor
 * and destructor set the three atomics here, which Spend reads on whatever thread allocates.
 */
#include "support/AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the next is refused; negative while no limit lives.
std::atomic<long long> left{-1};
// Smaller requests than this pass without being counted or refused.
std::atomic<std::size_t> countedFrom{0};
std::atomic<bool> refused{false};

// Throws once the limit's allocations are spent.
void Spend(std::size_t size) {
    // The order of the tests matters: the count drops only while a limit lives and the request is
    // large enough. fetch_sub gives the value before the subtraction, so with 2 allowed the calls
    // see 2, 1 and then 0, and the third is refused.
    if (left.load(std::memory_order_relaxed) >= 0 &&
        size >= countedFrom.load(std::memory_order_relaxed) &&
        left.fetch_sub(1, std::memory_order_relaxed) <= 0) {
        // Undoes the step below zero, since a negative count means no limit; later requests are
        // refused as well.
        left.store(0, std::memory_order_relaxed);
        refused.store(true, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
}

void* Allocate(std::size_t size) {
    Spend(size);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Spend(size);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes at alignment 16
    // become 32.
    if (void* block = std::aligned_alloc(align, (size + align - 1) / align * align)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t allowed, std::size_t fromSize) {
    refused.store(false);
    countedFrom.store(fromSize);
    // Set last, because this store is what switches the counting on.
    left.store(static_cast<long long>(allowed));
}

AllocationLimit::~AllocationLimit() {
    left.store(-1);
}

bool AllocationLimit::Refused() const {
    return refused.load();
}

// The replacements every operator new and delete of the test programs go through.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
// A refusal has to be caught here: leaving a noexcept function by an exception would end the
// program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Memory from malloc and from aligned_alloc is both released with free, so the delete forms need
// not tell them apart.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
