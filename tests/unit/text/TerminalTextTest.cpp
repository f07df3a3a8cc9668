#include "text/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalText, StrayBytesAndControlsAreEscapedAndUtf8Kept) {
    const struct {
        std::string in;
        std::string kept;     // lines kept, as output
        std::string oneLine;  // everything escaped, as the progress line
    } cases[] = {
        {"plain/path.exe", "plain/path.exe", "plain/path.exe"},
        {"caf\xC3\xA9 \xE5\x8A\xA0", "caf\xC3\xA9 \xE5\x8A\xA0", "caf\xC3\xA9 \xE5\x8A\xA0"},
        {"caf\xE9", "caf\\xE9", "caf\\xE9"},
        {"a\tb\r\n", "a\tb\r\n", "a\\x09b\\x0D\\x0A"},
        // An escape sequence would move the cursor or recolour the terminal.
        {"\x1B[2Jx\x7F", "\\x1B[2Jx\\x7F", "\\x1B[2Jx\\x7F"},
        // C1 controls in their UTF-8 form, and a NUL.
        {std::string("\xC2\x9B"
                     "1\0",
                     4),
         "\\xC2\\x9B1\\x00", "\\xC2\\x9B1\\x00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapedForTerminal(c.in), c.kept) << c.in;
        EXPECT_EQ(EscapedForTerminal(c.in, LineBreaks::Escape), c.oneLine) << c.in;
    }
}

}  // namespace
