#pragma once

#include <cstddef>

#include "files/HugePageMemory.h"

// Memory for records and their texts. Blocks are cut in turn from large
// chunks, each chunk counting the blocks it still holds and going back to
// the system with its last one: a store of half a million records costs a
// few hundred allocations to fill and to free, and no per-block header.
// The price is that a chunk stays whole while any block in it lives.
// Any thread may allocate and release; a block may be released by a thread
// other than the one that took it.
namespace RecordArena {

// A chunk's size, also its alignment: a huge page, so that a chunk
// faults in at once where the system has transparent huge pages.
inline constexpr std::size_t kChunkSize = HugePageMemory::kHugePage;

// A block of `size` bytes at a multiple of `alignment` (a power of two, at
// most alignof(std::max_align_t)); throws std::bad_alloc.
void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t));
// Gives back a block from Allocate; null is ignored.
void Release(void* block) noexcept;

// Bytes of the chunks that hold blocks now (emptied chunks kept for reuse
// are not counted), for measuring; 0 where blocks come from the heap one by
// one (under AddressSanitizer).
std::size_t ChunkBytes();

}  // namespace RecordArena
