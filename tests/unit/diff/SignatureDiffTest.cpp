/*
 * Checks the table that sets two signatures side by side and the merged signature made from them.
 * A SignatureDiff is built from two records, has one row for each byte of the longer one, and
 * starts with a merge in which differing digits are wildcards. SetToFirst and SetToSecond then
 * overwrite chosen rows of the merge, and Recalc returns to the computed one. The last test gives
 * it byte counts and texts that disagree, where the row count, the texts and the merge no longer
 * have the same length.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "diff/SignatureDiff.h"

namespace {

// Title, comment and number are set to something other than their defaults, so that a merge which
// copied an input would show it.
SignatureRecord Record(const std::string& signature, int epOnly = 0) {
    SignatureRecord record;
    record.SetTitle("[T]");
    record.SetComment("comment");
    record.number = 9;
    record.SetSignature(signature);
    record.epOnly = static_cast<std::uint8_t>(epOnly);
    return record;
}

// Reads the nine columns: row number, the same in hex, both bytes, the difference mark, both bytes
// as characters, then the merged byte and its character.
std::vector<std::string> Row(const SignatureDiff& diff, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < 9; ++column) {
        cells.push_back(diff.CellText(row, column));
    }
    return cells;
}

using Cells = std::vector<std::string>;

TEST(SignatureDiff, MergeRule) {
    const struct {
        std::string first;
        std::string second;
        std::string merge;
    } cases[] = {
        {"8B", "8D", "8?"},
        {"8B", "9B", "?B"},
        {"??", "41", "??"},
        {"60 E8", "60 E8 90 90", "60 E8 ?? ??"},
        {"60 E8 41", "60 e8 41", "60 ?8 41"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const SignatureDiff diff(Record(c.first), Record(c.second));
        EXPECT_EQ(diff.Merge().Signature(), c.merge) << c.first << " / " << c.second;
        EXPECT_EQ(diff.Merge().byteCount, diff.RowCount());
    }
}

TEST(SignatureDiff, MergeIsAFreshRecord) {
    const SignatureDiff same(Record("55 8B EC", 0), Record("55 8B EC", 1));
    EXPECT_EQ(same.Merge().Signature(), "55 8B EC");
    // The flags were 0 and 1, and the merge has 1.
    EXPECT_EQ(same.Merge().epOnly, 1);
    EXPECT_EQ(same.Merge().Title(), "");
    EXPECT_EQ(same.Merge().Comment(), "");
    EXPECT_EQ(same.Merge().number, 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(same.CellText(row, 4), "") << row;
    }
}

TEST(SignatureDiff, RowsOfDifferentLengths) {
    const SignatureDiff diff(Record("41 8B 90"), Record("41 8D 90 CC 00"));
    ASSERT_EQ(diff.RowCount(), 5);
    EXPECT_EQ(Row(diff, 0), (Cells{"    1", "0001", "41", "41", "", "A", "A", "41", "A"}));
    // Rows count from 0 and the shown numbers from 1. A merged byte with a wildcard has no
    // character and shows a dot, as does the byte 00 in row 4.
    EXPECT_EQ(Row(diff, 1), (Cells{"    2", "0002", "8B", "8D", "*", "\x8B", "\x8D", "8?", "."}));
    EXPECT_EQ(Row(diff, 2), (Cells{"    3", "0003", "90", "90", "", "\x90", "\x90", "90", "\x90"}));
    EXPECT_EQ(Row(diff, 3), (Cells{"    4", "0004", "", "CC", "*", "", "\xCC", "??", "."}));
    EXPECT_EQ(Row(diff, 4), (Cells{"    5", "0005", "", "00", "*", "", ".", "??", "."}));
    EXPECT_EQ(diff.CellText(0, 9), "");
    EXPECT_EQ(diff.CellText(0, -1), "");
    for (const int row : {-1, 5, INT_MAX, INT_MIN}) {
        EXPECT_EQ(Row(diff, row), Cells(9, "")) << "row " << row << " is outside the table";
    }
}

TEST(SignatureDiff, SetOperationsAndRecalc) {
    SignatureDiff diff(Record("41 8B 90"), Record("41 8D 90 CC 00"));
    // A row the chosen side does not have is left as it was, so the merge still has its wildcards
    // there.
    diff.SetToFirst({3});
    EXPECT_EQ(diff.Merge().Signature(), "41 8? 90 ?? ??") << "First has no row 3";
    diff.SetToFirst({0, 1, 2});
    EXPECT_EQ(diff.Merge().Signature(), "41 8B 90 ?? ??");
    diff.SetToSecond({1, 3, 4});
    EXPECT_EQ(diff.Merge().Signature(), "41 8D 90 CC 00");
    EXPECT_EQ(diff.CellText(3, 7), "CC");
    // Drops the choices made above and computes the merge afresh from the two records.
    diff.Recalc();
    EXPECT_EQ(diff.Merge().Signature(), "41 8? 90 ?? ??");
}

TEST(SignatureDiff, RowNumbersPast255) {
    std::string signature;
    for (int i = 0; i < 300; ++i) {
        signature += i == 0 ? "00" : " 00";
    }
    const SignatureDiff diff(Record(signature), Record(signature));
    // Row 255 is number 256, or 0100 in hex; a counter of one byte would wrap to 0 here.
    EXPECT_EQ(diff.CellText(255, 0), "  256");
    EXPECT_EQ(diff.CellText(255, 1), "0100");
}

TEST(SignatureDiff, TextsThatAreNotCanonical) {
    SignatureRecord longCount = Record("60");
    longCount.byteCount = 5;  // claims more pairs than its text holds
    SignatureRecord huge = Record("E8 00");
    huge.byteCount = 65535;
    const struct {
        SignatureRecord first;
        SignatureRecord second;
    } cases[] = {
        {Record("608B"), Record("60 8B")}, {Record("6"), Record("60 8b 4")},
        {longCount, Record("60")},         {longCount, longCount},
        {huge, Record("E8 01")},
    };
    for (auto& c : cases) {
        SignatureDiff diff(c.first, c.second);
        // 60000 is past the end of the short tables, but inside the 65535 rows that the huge
        // record claims.
        diff.SetToFirst({0, 1, 2, 3, 4, 60000});
        diff.SetToSecond({0, 1, 2, 3, 4, 60000});
        EXPECT_LE(diff.Merge().Signature().size(), SignatureRecord::kMaxSignature);
        // Steps of 97 sample the huge table instead of reading its 65535 rows; the widest cell is
        // a row number of five digits.
        for (int row = 0; row < diff.RowCount(); row += 97) {
            for (int column = 0; column < 9; ++column) {
                EXPECT_LE(diff.CellText(row, column).size(), 5u);
            }
        }
    }
    const SignatureDiff absent(longCount, longCount);
    EXPECT_EQ(absent.Merge().Signature(), "60 ") << "a NUL where both texts end ends the merge";
    EXPECT_EQ(absent.CellText(1, 2), "");
    const SignatureDiff capped(huge, Record("E8 01"));
    // The table keeps the 65535 rows claimed, but the merge has a byte count of its own that stops
    // at 2731. Its text ends even sooner, after the two pairs the inputs really hold.
    EXPECT_EQ(capped.RowCount(), 65535);
    EXPECT_EQ(capped.Merge().byteCount, 2731);
    EXPECT_EQ(capped.Merge().Signature(), "E8 0? ");
}

}  // namespace
