/*
 * Checks the hint that a title line can carry after its closing bracket: an anchor name and a
 * shift. One function appends a hint as given, one splits a line back into title, anchor index and
 * shift, and one composes a whole line from loose input. Composed lines with a named anchor are
 * fed to the parser again, so the two must agree on the format. The number reading and hex
 * formatting are tested last.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/Hint.h"
#include "text/NumberText.h"

namespace {

// The shift is written unchanged after " + $", so a "$" already in it appears twice. With both
// parts empty the line gets no hint at all.
TEST(AppendHint, WrittenForms) {
    const struct {
        std::string anchor;
        std::string shift;
        std::string line;
    } cases[] = {
        {"$EP_WIN", "10", "[Foo] // Hint = $EP_WIN + $10"},
        {"$PREV", "", "[Foo] // Hint = $PREV"},
        {"", "10", "[Foo] // Hint =  + $10"},
        {"", "", "[Foo]"},
        {"", "$10", "[Foo] // Hint =  + $$10"},
        {"", "-10", "[Foo] // Hint =  + $-10"},
    };
    for (const auto& c : cases) {
        std::string line = "[Foo]";
        AppendHint(line, c.anchor, c.shift);
        EXPECT_EQ(line, c.line);
    }
}

TEST(AppendHint, TheLineIsCutToATitle) {
    // The title takes 252 characters, which leaves 8 of the 260 for the hint: just " // Hint".
    std::string line = "[" + std::string(250, 'x') + "]";
    AppendHint(line, "$FILE_HDR_SIZE", "1234");
    EXPECT_EQ(line, "[" + std::string(250, 'x') + "] // Hint");
}

// The form decides the number base: "+ $10" is hex 10, while "- 16" and a bare "32" are decimal,
// and so is "$20" without a sign, which gives $0014. An empty name between two spaces or an
// unknown name gives anchor 0; "= + " with one space leaves the anchor alone.
TEST(ParseHint, SplitsTitleAnchorAndShift) {
    const struct {
        std::string line;
        std::string title;
        int anchor;  // 99: untouched
        std::string shift;
    } cases[] = {
        {"[Foo] // Hint = $EP_WIN + $10", "[Foo]", 2, "$0010"},
        {"[Foo] // Hint =  + $20", "[Foo]", 0, "$0020"},
        {"[Foo] // Hint = $PREV - 16", "[Foo]", 8, "- $0010"},
        {"[Foo] // Hint = $HDR_START 32", "[Foo]", 7, "$0020"},
        {"[Foo] // Hint = $HDR_START $20", "[Foo]", 7, "$0014"},
        {"[Foo]", "[Foo]", 99, ""},
        {"[Foo] // Hint =  + $$10", "[Foo]", 0, "$0000"},
        {"[Foo] // Hint =  + $-10", "[Foo]", 0, "$FFFFFFF0"},
        {"[Foo] // Hint = $ep_dos", "[Foo]", 1, ""},
        {"[Foo] // Hint = $FILE_STARTING + $0x1F", "[Foo]", 5, "$001F"},
        {"[Foo] // Hint = $NOWHERE", "[Foo]", 0, ""},
        {"Foo // Hint = $PREV", "Foo // Hint = $PREV", 99, ""},
        {"[Foo] // Hint = + 99999999999", "[Foo]", 99, "$7FFFFFFF"},
        {"[A] [B] // Hint = $PREV", "[A] [B]", 8, ""},
        {"[A] // Hint = $PREV] // Hint = $EP_DOS + $10", "[A]", 8, "$0010"},
    };
    for (const auto& c : cases) {
        // The stale texts show that title and shift are overwritten even when the line has no
        // hint.
        std::string title = "stale";
        std::string shift = "stale";
        int anchor = 99;
        ParseHint(c.line, title, shift, anchor);
        EXPECT_EQ(title, c.title) << c.line;
        EXPECT_EQ(anchor, c.anchor) << c.line;
        EXPECT_EQ(shift, c.shift) << c.line;
    }
}

TEST(ParseHint, ReadsOnlyTheFirst260Characters) {
    // The closing bracket is at index 301, beyond the part that is read, so neither it nor the
    // hint is found and the cut text becomes the title.
    const std::string line = "[" + std::string(300, 'x') + "] // Hint = $PREV";
    std::string title;
    std::string shift;
    int anchor = 0;
    ParseHint(line, title, shift, anchor);
    EXPECT_EQ(title, line.substr(0, 260));
    EXPECT_EQ(anchor, 0);
}

// A hint already in the text is replaced by the one passed in, and text after the last bracket is
// dropped. The shift is read as hex and its signs combine, so "- -1f" becomes "+ $001F". The
// magnitude of -80000000 does not fit 32 signed bits and becomes 7FFFFFFF. No anchor and an empty
// anchor differ: the empty one still writes "// Hint = ".
TEST(ComposeTitleLine, TitlesAndHintsAsAMergeWritesThem) {
    const struct {
        std::string text;
        std::optional<std::string> anchor;
        std::string shift;
        std::string line;
    } cases[] = {
        {"[A] // Hint = $PREV", "$PREV", "", "[A] // Hint = $PREV"},
        {"  Foo\t", std::nullopt, "", "[Foo]"},
        {"[B] // Hint = $EP_WIN + $10", "$PREV", "$0020", "[B] // Hint = $PREV + $0020"},
        {"[x] y] z", std::nullopt, "", "[x] y]"},
        {"[open", std::nullopt, "", "[open]"},
        {"Foo", "", "", "[Foo] // Hint = "},
        {"Foo", "$HDR_START", "- $0010", "[Foo] // Hint = $HDR_START - $0010"},
        {"Foo", "$EP_DOS", "10", "[Foo] // Hint = $EP_DOS + $0010"},
        {"Foo", "$EP_DOS", "-1f", "[Foo] // Hint = $EP_DOS - $001F"},
        {"Foo", "$EP_DOS", "- -1f", "[Foo] // Hint = $EP_DOS + $001F"},
        {"Foo", "$EP_DOS", "$-80000000", "[Foo] // Hint = $EP_DOS - $7FFFFFFF"},
        {std::string("Foo\0] x", 7), "$PREV", "", "[Foo] // Hint = $PREV"},
        {"Foo", std::nullopt, "zz", "[Foo] // Hint =  + $0000"},
        {"Foo", "$PREV", "   ", "[Foo] // Hint = $PREV"},
        {" \t ", "$PREV", "10", ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> anchor =
            c.anchor ? std::optional<std::string_view>(*c.anchor) : std::nullopt;
        const std::string line = ComposeTitleLine(c.text, anchor, c.shift);
        EXPECT_EQ(line, c.line) << c.text << " | " << c.shift;
        // Lines without a named anchor are not read back, as there is no name to compare the index
        // with.
        if (line.empty() || !c.anchor || c.anchor->empty()) {
            continue;
        }
        std::string title;
        std::string shift;
        int anchorIndex = 0;
        ParseHint(line, title, shift, anchorIndex);
        EXPECT_EQ(kAnchorNames[static_cast<std::size_t>(anchorIndex)], *c.anchor) << line;
        // rfind gives npos, the largest value, for a sign that is absent, so the smaller result is
        // the sign present. The parser drops a plus but keeps a minus: " + $0020" is read from 3
        // characters on as "$0020", " - $0010" from 1 on as "- $0010".
        const std::size_t plus = line.rfind(" + ");
        const std::size_t minus = line.rfind(" - ");
        const std::size_t at = std::min(plus, minus);
        EXPECT_EQ(shift, at == std::string::npos ? "" : line.substr(at + (plus < minus ? 3 : 1)))
            << line;
    }
}

TEST(ComposeTitleLine, NeverPassesATitlesLength) {
    const std::string line = ComposeTitleLine(std::string(300, 'T'), "$FILE_HDR_SIZE", "1234");
    EXPECT_EQ(line.size(), 260u);
    EXPECT_EQ(line.substr(0, 2), "[T");
}

// The consumed count includes leading blanks and the sign, and is 0 when no digit follows. "0xg"
// consumes just its "0". Values out of range stop at the 32-bit limits, but all their digits are
// consumed: hex 80000000 gives INT32_MAX and 8.
TEST(NumberText, ReadsLikeStrtolOnA32BitLong) {
    const struct {
        std::string text;
        int base;
        std::int32_t value;
        std::size_t consumed;
    } cases[] = {
        {"  42xyz", 10, 42, 4},
        {"-16", 10, -16, 3},
        {"+7", 10, 7, 2},
        {"abc", 10, 0, 0},
        {"", 10, 0, 0},
        {"-", 10, 0, 0},
        {"1F", 16, 31, 2},
        {"0x1f", 16, 31, 4},
        {"0xg", 16, 0, 1},
        {"-10", 16, -16, 3},
        {"99999999999", 10, INT32_MAX, 11},
        {"-99999999999", 10, INT32_MIN, 12},
        {"80000000", 16, INT32_MAX, 8},
        {"\t\n 12", 10, 12, 5},
    };
    for (const auto& c : cases) {
        std::size_t consumed = 99;
        EXPECT_EQ(ParseLong(c.text, c.base, &consumed), c.value) << '"' << c.text << '"';
        EXPECT_EQ(consumed, c.consumed) << '"' << c.text << '"';
    }
    // At least four digits are written, and a negative value appears as its 32-bit two's
    // complement.
    EXPECT_EQ(FormatDollarHex(16), "$0010");
    EXPECT_EQ(FormatDollarHex(-16), "$FFFFFFF0");
    EXPECT_EQ(FormatDollarHex(0x12345), "$12345");
}

}  // namespace
