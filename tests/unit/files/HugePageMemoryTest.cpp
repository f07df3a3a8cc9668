#include "files/HugePageMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kHuge = HugePageMemory::kHugePage;

TEST(HugePageMemory, SizesRoundUpToWholeHugePagesAndImpossibleOnesAreRefused) {
    EXPECT_EQ(HugePageMemory::RoundUp(0), 0u);
    EXPECT_EQ(HugePageMemory::RoundUp(1), kHuge);
    EXPECT_EQ(HugePageMemory::RoundUp(kHuge), kHuge);
    EXPECT_EQ(HugePageMemory::RoundUp(kHuge + 1), 2 * kHuge);
    EXPECT_THROW(HugePageMemory::RoundUp(SIZE_MAX), std::bad_alloc);
    EXPECT_THROW(HugePageMemory::Map(SIZE_MAX / 2 / kHuge * kHuge), std::bad_alloc);
}

TEST(HugePageMemory, MemoryIsAlignedWritableAndGivenBack) {
    auto* bytes = static_cast<std::uint8_t*>(HugePageMemory::Map(2 * kHuge));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % kHuge, 0u);
    bytes[0] = 1;
    bytes[2 * kHuge - 1] = 2;
    EXPECT_EQ(bytes[0] + bytes[2 * kHuge - 1], 3);
    HugePageMemory::Unmap(bytes, 2 * kHuge);
    HugePageMemory::Unmap(nullptr, kHuge);
    // Sizes round up to whole huge pages, in both directions.
    EXPECT_EQ(HugePageMemory::Map(0), nullptr);
    auto* one = static_cast<std::uint8_t*>(HugePageMemory::Map(1));
    one[kHuge - 1] = 3;
    EXPECT_EQ(one[kHuge - 1], 3);
    HugePageMemory::Unmap(one, 1);
}

// A vector growing from a few elements past half a huge page moves from the
// heap into huge pages and keeps every element on the way.
TEST(HugePageMemory, ALargeVectorKeepsItsElementsAcrossTheThreshold) {
    LargeVector<std::uint64_t> values;
    for (std::uint64_t i = 0; i < 3 * kHuge / sizeof(std::uint64_t); ++i) {
        values.push_back(i * 2654435761u);
    }
    for (std::uint64_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(values[i], i * 2654435761u) << i;
    }
#ifndef RUVO_ADDRESS_SANITIZER
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHuge, 0u)
        << "a large array comes in huge pages";
#endif
    LargeVector<std::uint64_t> small(16, 7);
    EXPECT_EQ(small.back(), 7u);
}

}  // namespace
