#pragma once

#include <cstddef>

// Anonymous memory in whole huge pages, at a huge page's alignment, with the
// system asked to back it with huge pages where it has them: a first touch
// then costs one fault a huge page rather than one every 4 KiB.
namespace HugePageMemory {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages.
std::size_t RoundUp(std::size_t bytes);
// Memory of `bytes`, a multiple of kHugePage; throws std::bad_alloc.
void* Map(std::size_t bytes);
// Gives back memory from Map with its size; null is ignored.
void Unmap(void* memory, std::size_t bytes) noexcept;

}  // namespace HugePageMemory
