#include "store/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Block {
    unsigned char* bytes;
    std::size_t size;
    unsigned char fill;
};

// Blocks of many sizes and alignments, each filled with its own byte.
std::vector<Block> TakeBlocks(std::size_t count, std::mt19937& random) {
    std::vector<Block> blocks;
    // Zero is a possible size; such a block still needs an aligned address and a release of its
    // own.
    std::uniform_int_distribution<std::size_t> size(0, 9000);
    for (std::size_t i = 0; i < count; ++i) {
        // Cycles through the alignments 1, 2, 4, 8 and 16.
        const std::size_t alignment = std::size_t{1} << (i % 5);
        const std::size_t bytes = size(random);
        Block block{static_cast<unsigned char*>(RecordArena::Allocate(bytes, alignment)), bytes,
                    static_cast<unsigned char>(i)};
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.bytes) % alignment, 0u);
        std::memset(block.bytes, block.fill, block.size);
        blocks.push_back(block);
    }
    return blocks;
}

// An empty block counts as intact, since there is no byte to differ.
bool Intact(const Block& block) {
    return std::all_of(block.bytes, block.bytes + block.size,
                       [&](unsigned char c) { return c == block.fill; });
}

TEST(RecordArenaTest, BlocksDoNotOverlapAndChunksGoBackWithTheirLastBlock) {
    std::mt19937 random(7);
    const std::size_t before = RecordArena::ChunkBytes();
    std::vector<Block> blocks = TakeBlocks(20000, random);
    // Freeing every other block leaves the rest untouched.
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        RecordArena::Release(blocks[i].bytes);
    }
    for (std::size_t i = 1; i < blocks.size(); i += 2) {
        ASSERT_TRUE(Intact(blocks[i])) << i;
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The fill is the index modulo 256, so it is odd exactly when the original index was.
        // After the shuffle this still marks the blocks not yet released.
        if (blocks[i].fill % 2 == 1) {
            RecordArena::Release(blocks[i].bytes);
        }
    }
    // Only the chunk blocks are still cut from may stay.
    EXPECT_LE(RecordArena::ChunkBytes(), before + RecordArena::kChunkSize);
}

TEST(RecordArenaTest, LargeBlocksAndBlocksReleasedByAnotherThread) {
    const std::size_t before = RecordArena::ChunkBytes();
    std::vector<Block> blocks;
    std::thread maker([&] {
        std::mt19937 random(11);
        blocks = TakeBlocks(3000, random);
        // One size is a sizeable part of a chunk, the other cannot fit in a single one.
        for (std::size_t size : {RecordArena::kChunkSize / 4, RecordArena::kChunkSize * 2}) {
            auto* bytes = static_cast<unsigned char*>(RecordArena::Allocate(size));
            std::memset(bytes, 0x5A, size);
            blocks.push_back({bytes, size, 0x5A});
        }
    });
    // After the join the maker has ended and its writes to blocks are visible here.
    maker.join();
    // The maker's chunks outlive it while their blocks do.
    for (const Block& block : blocks) {
        ASSERT_TRUE(Intact(block));
        RecordArena::Release(block.bytes);
    }
    // Releasing null must do nothing.
    RecordArena::Release(nullptr);
    EXPECT_EQ(RecordArena::ChunkBytes(), before);
}

// A thread that ends gives back the pages of its chunk past its last
// block; the blocks stay whole, and a chunk taken again after its last
// block goes serves whole blocks again.
TEST(RecordArenaTest, AThreadThatEndsGivesBackWhatItsChunkDidNotHold) {
    for (int round = 0; round < 3; ++round) {
        const std::size_t before = RecordArena::ChunkBytes();
        std::vector<Block> blocks;
        std::thread maker([&] {
            std::mt19937 random(round);
            blocks = TakeBlocks(20, random);
        });
        maker.join();
#ifndef RUVO_ADDRESS_SANITIZER
        EXPECT_LT(RecordArena::ChunkBytes() - before, RecordArena::kChunkSize / 2);
#endif
        for (Block& block : blocks) {
            ASSERT_TRUE(Intact(block));
            std::memset(block.bytes, block.fill ^ 0xFF, block.size);
            block.fill ^= 0xFF;
            ASSERT_TRUE(Intact(block));
            RecordArena::Release(block.bytes);
        }
        EXPECT_EQ(RecordArena::ChunkBytes(), before);
    }
}

}  // namespace
