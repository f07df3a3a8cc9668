/*
 * Checks how signature text becomes a byte pattern and how that pattern matches code. Parsing
 * yields a value and a mask for each byte, plus a fault that says why a text is unusable; matching
 * then compares just the bits the masks select.
 */
#include "text/BytePattern.h"

#include <gtest/gtest.h>

namespace {

// A wildcard digit is zero in both value and mask: "4?" gives 0x40 under 0xF0, and "?b" gives 0x0B
// under 0x0F.
struct Case {
    const char* text;
    std::vector<std::uint8_t> value;
    std::vector<std::uint8_t> mask;
    PatternFault fault;
};

TEST(BytePattern, ReadsGroupsWildcardsAndFaults) {
    const Case cases[] = {
        {"60 E8 00", {0x60, 0xE8, 0x00}, {0xFF, 0xFF, 0xFF}, PatternFault::None},
        {"4? ?b ??", {0x40, 0x0B, 0x00}, {0xF0, 0x0F, 0x00}, PatternFault::None},
        {"  6a\t\tFF ", {0x6A, 0xFF}, {0xFF, 0xFF}, PatternFault::None},
        {"?? ?? 90", {0, 0, 0x90}, {0, 0, 0xFF}, PatternFault::None},
        {"", {}, {}, PatternFault::Empty},
        {"   ", {}, {}, PatternFault::Empty},
        {"60 E", {}, {}, PatternFault::OddGroup},
        {"60E8", {}, {}, PatternFault::OddGroup},
        {"60 G8", {}, {}, PatternFault::NotHex},
        {"60 -1", {}, {}, PatternFault::NotHex},
        {"6", {}, {}, PatternFault::OddGroup},
        {"6 0", {}, {}, PatternFault::OddGroup},
        {"60 E8 0", {}, {}, PatternFault::OddGroup},
        {"60 E8 00F", {}, {}, PatternFault::OddGroup},
        {"60 E8 ?", {}, {}, PatternFault::OddGroup},
        {"60 \xC3\xA9", {}, {}, PatternFault::NotHex},
        {"60 9g", {}, {}, PatternFault::NotHex},
        {"aB cD eF 09", {0xAB, 0xCD, 0xEF, 0x09}, {0xFF, 0xFF, 0xFF, 0xFF}, PatternFault::None},
        {"E8\t?0", {0xE8, 0x00}, {0xFF, 0x0F}, PatternFault::None},
        {"?? ??", {0, 0}, {0, 0}, PatternFault::AllWildcards},
    };
    for (const Case& c : cases) {
        const ParsedPattern parsed = ParseBytePattern(c.text);
        EXPECT_EQ(parsed.fault, c.fault) << c.text;
        // A text of wildcards alone is a fault, yet its pattern is still filled in and checked.
        // For the other faults the empty lists in the table are not compared.
        if (c.fault == PatternFault::None || c.fault == PatternFault::AllWildcards) {
            EXPECT_EQ(parsed.pattern.value, c.value) << c.text;
            EXPECT_EQ(parsed.pattern.mask, c.mask) << c.text;
        }
    }
}

TEST(BytePattern, MatchesUnderItsMasks) {
    // 0x47 & 0xF0 is 0x40 and 0xAB & 0x0F is 0x0B, so the first bytes match. 0x57 leaves 0x50 and
    // 0xAC leaves 0x0C, so each miss differs in one fixed digit.
    const BytePattern pattern = ParseBytePattern("4? ?B E8").pattern;
    const std::uint8_t hit[] = {0x47, 0xAB, 0xE8};
    const std::uint8_t missHigh[] = {0x57, 0xAB, 0xE8};
    const std::uint8_t missLow[] = {0x47, 0xAC, 0xE8};
    EXPECT_TRUE(pattern.MatchesAt(hit));
    EXPECT_FALSE(pattern.MatchesAt(missHigh));
    EXPECT_FALSE(pattern.MatchesAt(missLow));
}

}  // namespace
