#include <gtest/gtest.h>

#include <string>

#include "interchange/ConvertCompactSignature.h"

namespace {

TEST(ConvertCompactSignature, Examples) {
    const struct {
        std::string source;
        std::string result;
    } cases[] = {
        {"60E8....5D", "60 E8 ?? ?? 5D "},
        {"E8::::::::", "E8 ?? ?? ?? ?? "},
        {"8B4", "8B 4? "},
        {"EB??", "EB ?? "},
        {"e8x", "e8 x? "},
        {"60 E8", "60  E 8? "},
        {"?", "?? "},
        // A source pasted over lines: the line breaks go before pairing.
        {"60E8..\r\n..5D", "60 E8 ?? ?? 5D "},
        {"60E8\n....5D\n", "60 E8 ?? ?? 5D "},
        {"8B\r4", "8B 4? "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertCompactSignature(c.source), c.result) << c.source;
    }
    EXPECT_FALSE(ConvertCompactSignature("").has_value());
    EXPECT_FALSE(ConvertCompactSignature("\r\n").has_value());
}

TEST(ConvertCompactSignature, LongSourceStopsAtTheLastPairThatFits) {
    const auto converted = ConvertCompactSignature(std::string(40001, 'A'));
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->size(), kMaxConvertedLength);
    EXPECT_EQ(converted->substr(converted->size() - 3), "AA ");
}

}  // namespace
