/*
 * Checks how signatures typed without blanks become spaced byte pairs, with ? . and : as
 * wildcards. ConvertCompactSignature drops white space, pairs what is left and gives no value when
 * nothing is; CompactSignatureFault names the first character that fits neither digits nor
 * wildcards.
 */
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
        {"?", "?? "},
        // White space goes before pairing: a hex editor's bytes, a source pasted over lines.
        {"E8 00 00 00 00 5D", "E8 00 00 00 00 5D "},
        {" 60\tE8 ..5 D ", "60 E8 ?? 5D "},
        {"60E8..\r\n..5D", "60 E8 ?? ?? 5D "},
        {"60E8\n....5D\n", "60 E8 ?? ?? 5D "},
        {"8B\r4", "8B 4? "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertCompactSignature(c.source), c.result) << c.source;
    }
    EXPECT_FALSE(ConvertCompactSignature("").has_value());
    EXPECT_FALSE(ConvertCompactSignature("\r\n").has_value());
    EXPECT_FALSE(ConvertCompactSignature(" \t ").has_value());
}

TEST(ConvertCompactSignature, FaultNamesTheFirstCharacterThatIsNoDigitOrWildcard) {
    // Characters are counted from 1, and one that cannot be printed is named by its hexadecimal
    // code.
    const struct {
        std::string source;
        std::string fault;
    } cases[] = {
        {"60E8....5D", ""},
        {"e8 Ab\t?.:\r\n", ""},
        {"e8x", "'x' at character 3 is neither a hexadecimal digit nor a wildcard (? . :)"},
        {"60-E8", "'-' at character 3 is neither a hexadecimal digit nor a wildcard (? . :)"},
        {std::string("6\0", 2),
         "\\x00 at character 2 is neither a hexadecimal digit nor a "
         "wildcard (? . :)"},
        {"0x60", "'x' at character 2 is neither a hexadecimal digit nor a wildcard (? . :)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompactSignatureFault(c.source), c.fault) << c.source;
    }
}

TEST(ConvertCompactSignature, LongSourceStopsAtTheLastPairThatFits) {
    // Far more than fits, and odd in number: the result must end after a whole pair and its blank.
    const auto converted = ConvertCompactSignature(std::string(40001, 'A'));
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->size(), kMaxConvertedLength);
    EXPECT_EQ(converted->substr(converted->size() - 3), "AA ");
}

}  // namespace
