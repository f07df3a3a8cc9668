/*
 * Checks that cutting a text to its field splits no UTF-8 character, while other text is cut at
 * the exact byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/AnsiText.h"

namespace {

TEST(RecordText, AUtf8TextIsCutBetweenCharacters) {
    // The three-byte character starts at offset 259, so a cut at 260 would keep one byte of it.
    const std::string title = "[" + std::string(258, 'x') + "\xE4\xB8\xAD]";  // 262 bytes
    EXPECT_EQ(RecordTextView(title, 260), "[" + std::string(258, 'x')) << "never half a character";
    const std::string ansi = "[" + std::string(258, 'x') + "\xE9\xE9]";
    EXPECT_EQ(RecordTextView(ansi, 260), ansi.substr(0, 260)) << "Windows-1252 is cut by bytes";
}

}  // namespace
