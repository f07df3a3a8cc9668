/*
 * Checks the little-endian reads of a bounded view over six bytes: a read gives a value when its
 * bytes all lie inside, and no huge offset may wrap round into range.
 */
#include "files/ByteView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(ByteView, ReadsInsideAndAnswersAbsentForAnyByteOutside) {
    const std::uint8_t bytes[] = {0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00};
    const ByteView view(bytes, sizeof bytes);
    // The low byte comes first: 0x4D, 0x5A reads as 0x5A4D.
    EXPECT_EQ(view.Le16(0), 0x5A4D);
    EXPECT_EQ(view.Le32(2), 0x00030090u);
    EXPECT_EQ(view.Le16(4), 0x0003) << "the last two bytes";
    const struct {
        std::uint64_t offset;
        const char* why;
    } outside[] = {
        {5, "one byte of two inside"},
        {6, "at the end"},
        {UINT64_MAX, "an offset whose sum with the size wraps"},
        {UINT64_MAX - 1, "another that wraps"},
    };
    for (const auto& c : outside) {
        EXPECT_EQ(view.Le16(c.offset), std::nullopt) << c.why;
        EXPECT_EQ(view.Le32(c.offset), std::nullopt) << c.why;
    }
    EXPECT_EQ(view.Le32(3), std::nullopt) << "three bytes of four inside";
    // An empty range may start at the end, offset 6, but not one past it.
    EXPECT_TRUE(view.Holds(6, 0));
    EXPECT_FALSE(view.Holds(7, 0));
    EXPECT_EQ(ByteView().Le16(0), std::nullopt) << "no buffer";
}

}  // namespace
