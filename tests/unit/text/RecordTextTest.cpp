/*
 * Checks that a record's text is cut to a byte limit without splitting a UTF-8 character, and that
 * changing the case of eight bytes at once agrees with doing it byte by byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "text/AnsiText.h"

namespace {

TEST(RecordText, AUtf8TextIsCutBetweenCharacters) {
    const std::string title = "[" + std::string(258, 'x') + "\xE4\xB8\xAD]";  // 262 bytes
    // The bracket and the x's fill 259 bytes; a cut at 260 would keep one byte of the three-byte
    // character, so it falls back to 259.
    EXPECT_EQ(RecordTextView(title, 260), "[" + std::string(258, 'x')) << "never half a character";
    const std::string ansi = "[" + std::string(258, 'x') + "\xE9\xE9]";
    EXPECT_EQ(RecordTextView(ansi, 260), ansi.substr(0, 260)) << "Windows-1252 is cut by bytes";
}

}  // namespace

namespace {

// Every byte value at every place of a word changes case as the byte
// functions change it, whatever its neighbours are.
TEST(AnsiText, WordsChangeCaseAsTheirBytesDo) {
    for (int value = 0; value < 256; ++value) {
        for (int place = 0; place < 8; ++place) {
            // The neighbours lie on or just outside the ends of the letter ranges, or have the
            // high bit set.
            std::string bytes = "zA`{@[\x80\xFF";
            bytes[static_cast<std::size_t>(place)] = static_cast<char>(value);
            std::string lower = bytes;
            std::string upper = bytes;
            for (std::size_t i = 0; i < 8; ++i) {
                lower[i] = AnsiToLower(bytes[i]);
                upper[i] = AnsiToUpper(bytes[i]);
            }
            std::uint64_t word;
            std::memcpy(&word, bytes.data(), 8);
            const std::uint64_t lowered = AnsiLowerBytes(word);
            const std::uint64_t uppered = AnsiUpperBytes(word);
            EXPECT_EQ(std::memcmp(&lowered, lower.data(), 8), 0) << value << " at " << place;
            EXPECT_EQ(std::memcmp(&uppered, upper.data(), 8), 0) << value << " at " << place;
        }
    }
    // At 14 bytes, this also covers the six left after one whole word.
    std::string text = "ab{`Z\xE4ZZzyx0-q";
    AnsiMakeUpper(text);
    EXPECT_EQ(text, "AB{`Z\xE4ZZZYX0-Q");
}

}  // namespace
