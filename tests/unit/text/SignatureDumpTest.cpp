/*
 * Checks the hex dump of a signature: 16 groups a line, padded to 48 columns, then two spaces and
 * the bytes as characters, with a dot for those not shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/SignatureDump.h"

namespace {

TEST(SignatureDump, LineLayout) {
    EXPECT_EQ(FormatSignatureDump(""), "");
    EXPECT_EQ(FormatSignatureDump("4D 5A 00 FF "),
              "4D 5A 00 FF " + std::string(36, ' ') + "  MZ..\n");
    EXPECT_EQ(FormatSignatureDump("90 7F 20 21 ?? 4? E8"),
              "90 7F 20 21 ?? 4? E8" + std::string(28, ' ') + "  \x90..!..\xE8\n");

    std::string sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen += "41 ";
    }
    EXPECT_EQ(FormatSignatureDump(sixteen), sixteen + "  AAAAAAAAAAAAAAAA\n");
    const std::string seventeen = sixteen + "42";
    EXPECT_EQ(FormatSignatureDump(seventeen),
              sixteen + "  AAAAAAAAAAAAAAAA\n" + "42" + std::string(46, ' ') + "  B\n");
}

// Groups start three characters apart: "4142434", "2434" and "4" give 0x34, 0x34 and 0x04, shown
// as "44.".
TEST(SignatureDump, TextThatIsNotCanonical) {
    // A group reads the hex run that starts there; only its low 8 bits count.
    EXPECT_EQ(FormatSignatureDump("4142434"), "4142434" + std::string(41, ' ') + "  44.\n");
    EXPECT_EQ(FormatSignatureDump("zz"), "zz" + std::string(46, ' ') + "  .\n");
}

}  // namespace
