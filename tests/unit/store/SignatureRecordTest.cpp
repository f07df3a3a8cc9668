#include <gtest/gtest.h>

#include <string>

#include "store/RecordComparators.h"
#include "store/SignatureRecord.h"
#include "text/AnsiText.h"

namespace {

using Comparator = int (*)(const void*, const void*);

// The comparators have the qsort signature and sort arrays of record pointers, so each argument
// must be the address of a pointer to a record, not the address of the record itself.
int Compare(Comparator compare, const SignatureRecord& first, const SignatureRecord& second) {
    const SignatureRecord* a = &first;
    const SignatureRecord* b = &second;
    return compare(&a, &b);
}

SignatureRecord WithSignature(const std::string& text) {
    SignatureRecord record;
    record.SetSignature(text);
    return record;
}

SignatureRecord WithTitle(const std::string& text) {
    SignatureRecord record;
    record.SetTitle(text);
    return record;
}

// The count is the text length divided by three and rounded up, since a group is two digits and a
// space. Twelve groups without a last space are 35 characters and give 12, a lone space gives 1,
// and 8192 characters give 2731. The characters themselves are not looked at.
TEST(SignatureRecord, ByteCountFollowsTheTextLength) {
    const struct {
        std::string text;
        int bytes;
    } cases[] = {
        {"00 00 00 00 00 00 00 00 00 00 00 00", 12},
        {"", 0},
        {"E8", 1},
        {" ", 1},
        {"?? ?? ?? ?? ?? ?? ?? ??", 8},
        {"60 E8 ", 2},
        {std::string(8192, 'A'), 2731},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithSignature(c.text).byteCount, c.bytes) << '"' << c.text.substr(0, 40) << '"';
    }
}

TEST(SignatureRecord, TextsAreKeptWithinTheirFields) {
    SignatureRecord record;
    // Each text is longer than its field and is cut to it. The byte count follows the cut
    // signature: 8192 characters give 2731, where the 9000 passed in would give 3000.
    record.SetTitle(std::string(300, 'T'));
    record.SetSignature(std::string(9000, 'S'));
    record.SetComment(std::string(5000, 'C'));
    EXPECT_EQ(record.Title().size(), 260u);
    EXPECT_EQ(record.Signature().size(), 8192u);
    EXPECT_EQ(record.Comment().size(), 260u);
    EXPECT_EQ(record.byteCount, 2731);

    // The explicit length of 5 carries the NUL and what follows it into the string; without it the
    // literal would already end at the NUL.
    record.SetTitle(std::string("[A\0B]", 5));
    EXPECT_EQ(record.Title(), "[A") << "a NUL ends a text";
}

TEST(SignatureRecord, DefaultIsZeroAndACopyKeepsEveryField) {
    const SignatureRecord empty;
    EXPECT_EQ(empty.number, 0);
    EXPECT_EQ(empty.epOnly, 0);
    EXPECT_EQ(empty.stored, 0);
    EXPECT_EQ(empty.byteCount, 0);
    EXPECT_TRUE(empty.Title().empty() && empty.Signature().empty() && empty.Comment().empty());

    SignatureRecord record;
    record.number = 17;
    record.epOnly = 1;
    record.stored = 1;
    record.SetTitle("[Packer 2.0 -> Author]");
    record.SetSignature("60 E8 ?? ??");
    record.SetComment("found in the wild ");
    const SignatureRecord copy = record;
    EXPECT_EQ(copy.number, 17);
    EXPECT_EQ(copy.epOnly, 1);
    EXPECT_EQ(copy.stored, 1);
    EXPECT_EQ(copy.byteCount, 4);
    EXPECT_EQ(copy.Title(), "[Packer 2.0 -> Author]");
    EXPECT_EQ(copy.Signature(), "60 E8 ?? ??");
    EXPECT_EQ(copy.Comment(), "found in the wild ");
}

TEST(AnsiStricmp, ComparesBytesAfterLoweringLetters) {
    EXPECT_EQ(AnsiStricmp("abc", "ABC"), 0);
    EXPECT_LT(AnsiStricmp("a_c", "abc"), 0) << "'_' lies below the lower-case letters";
    EXPECT_EQ(AnsiStricmp("A_", "AB"), '_' - 'b');
    EXPECT_GT(AnsiStricmp("\xE9", "z"), 0) << "bytes are unsigned";
    EXPECT_EQ(AnsiStricmp("\xC9", "\xE9"), 0xC9 - 0xE9) << "only A-Z change case";
    EXPECT_LT(AnsiStricmp("ab", "abc"), 0);
    EXPECT_EQ(AnsiStrnicmp("SIGNATURE = 1", "signature", 9), 0);
    // Texts of known lengths compare as their C strings do, within a word or past one.
    const char* const texts[] = {"",
                                 "a",
                                 "A_",
                                 "AB",
                                 "ab",
                                 "abc",
                                 "\xE9",
                                 "\xC9",
                                 "01234567",
                                 "01234567_",
                                 "0123456789abcdef",
                                 "0123456789ABCDEF",
                                 "0123456789ABCDEg",
                                 "0123456789abcdef0"};
    for (const char* first : texts) {
        for (const char* second : texts) {
            EXPECT_EQ(AnsiCompareNoCase(first, second), AnsiStricmp(first, second))
                << first << " / " << second;
        }
    }
    EXPECT_FALSE(AnsiHasLower("60 E8 ?? 0A [X]"));
    EXPECT_TRUE(AnsiHasLower("60 E8 ?? 0a"));
    EXPECT_TRUE(AnsiHasLower("60 E8 ?? 0A 5a"));
}

TEST(RecordComparators, OrderRecordsByTheirField) {
    SignatureRecord low;
    SignatureRecord high;
    // Subtracting these gives -4000000000, which wraps in 32 bits to 294967296 and would put the
    // low record last.
    low.number = -2000000000;
    high.number = 2000000000;
    EXPECT_LT(Compare(CompareByNumber, low, high), 0) << "no overflow of the difference";
    EXPECT_GT(Compare(CompareByNumber, high, low), 0);

    low.epOnly = 0;
    high.epOnly = 1;
    EXPECT_LT(Compare(CompareByEpOnly, low, high), 0);

    low.byteCount = 7;
    high.byteCount = 2731;
    EXPECT_GT(Compare(CompareBySize, high, low), 0) << "no 16-bit wrap-around";

    // Titles are compared in lower case, where '_' (95) comes before 'a' (97); folding to upper
    // case would reverse this pair.
    EXPECT_LT(Compare(CompareByTitle, WithTitle("[a_b]"), WithTitle("[aab]")), 0);
    EXPECT_EQ(Compare(CompareByTitle, WithTitle("[UPX]"), WithTitle("[upx]")), 0);
    EXPECT_EQ(Compare(CompareBySignature, WithSignature("6A ?? E8"), WithSignature("6a ?? e8")), 0);
    // A trailing space counts, so the shorter text sorts first.
    EXPECT_LT(Compare(CompareBySignature, WithSignature("60 E8"), WithSignature("60 E8 ")), 0);
}

}  // namespace
