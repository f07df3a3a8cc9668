/*
 * Exercises the rows of a table about signature records: building them from lint findings, joining
 * them with the rows of an earlier run, sorting them by a column, and summing up a run in words.
 * Row makes a row as it stands before a run, Ran adds the two counts a run leaves, and Titles
 * reduces rows to an order that can be compared. The lint test fills the fixture's store and lints
 * it; the other tests work on rows and results built by hand.
 */
#include "quality/CheckTable.h"

#include <gtest/gtest.h>

#include "support/StoreFixture.h"

namespace {

// Leaves samples and clean unset, which is how a row says that no run covers it. That differs from
// a count of 0, and the sort test relies on the difference.
CheckRow Row(std::int32_t number, const std::string& title, const std::string& signature) {
    CheckRow row;
    row.number = number;
    row.title = title;
    row.signature = signature;
    return row;
}

CheckRow Ran(std::int32_t number, const std::string& title, const std::string& signature,
             int samples, int clean) {
    CheckRow row = Row(number, title, signature);
    row.samples = samples;
    row.clean = clean;
    return row;
}

std::vector<std::string> Titles(const std::vector<CheckRow>& rows) {
    std::vector<std::string> titles;
    for (const CheckRow& row : rows) {
        titles.push_back(row.title);
    }
    return titles;
}

class CheckTableTest : public StoreFixture {};

TEST_F(CheckTableTest, LintRowsListEachRuleOnceWithTheWorstLevel) {
    Add("[Strong]", "55 8B EC 6A FF 68 00 00", true);
    Add("[Weak]", "60 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 5D", true);
    Add("[Broken]", "60 E", true);
    const std::vector<CheckRow> rows = LintRows(store_, LintStore(store_, CodeModel{}));
    ASSERT_EQ(rows.size(), 3u);
    for (const CheckRow& row : rows) {
        if (row.title == "[Strong]") {
            EXPECT_EQ(row.rules, "");
            EXPECT_FALSE(row.worst);
        } else if (row.title == "[Weak]") {
            EXPECT_EQ(row.rules, "weak, wildcard-run, mostly-wildcards");
            EXPECT_EQ(row.worst, LintLevel::Warning);
        } else {
            EXPECT_EQ(row.rules, "malformed");
            EXPECT_EQ(row.worst, LintLevel::Error);
            EXPECT_TRUE(row.Marked());
        }
        EXPECT_FALSE(row.samples) << "no run";
    }
}

TEST_F(CheckTableTest, JoinedRowsNameRecordsByNumberAndSignature) {
    const std::vector<CheckRow> current = {Row(1, "[Kept]", "60 E8"), Row(2, "[Changed]", "90 90"),
                                           Row(4, "[New]", "CC CC")};
    const std::vector<CheckRow> run = {Ran(1, "[Kept]", "60 E8", 3, 0),
                                       Ran(2, "[Changed]", "90 91", 1, 0),
                                       Ran(3, "[Killed]", "EB 01", 2, 5)};
    // Current rows come first in their own order, then the run's unmatched rows, marked gone.
    // [Changed] therefore appears twice: 90 90 without counts, and 90 91 as the run saw it.
    const std::vector<CheckRow> rows = JoinRows(current, run);
    ASSERT_EQ(Titles(rows),
              (std::vector<std::string>{"[Kept]", "[Changed]", "[New]", "[Changed]", "[Killed]"}));
    EXPECT_EQ(rows[0].samples, 3);
    EXPECT_FALSE(rows[0].gone);
    EXPECT_FALSE(rows[1].samples) << "its signature changed since the run";
    EXPECT_FALSE(rows[2].samples) << "added since the run";
    EXPECT_TRUE(rows[3].gone);
    EXPECT_EQ(rows[3].signature, "90 91");
    EXPECT_TRUE(rows[4].gone);
    EXPECT_EQ(rows[4].clean, 5);
    EXPECT_TRUE(rows[4].Marked()) << "clean hits are marked, gone or not";
}

TEST_F(CheckTableTest, SortsByEveryColumnBothWays) {
    // The lower-case title shows that case is ignored: by character code "[Gamma]" would sort
    // before "[beta]". [Alpha] has no counts and sorts below a count of 0, as the Clean cases
    // show.
    std::vector<CheckRow> rows = {Ran(3, "[beta]", "01", 5, 0), Row(1, "[Alpha]", "02"),
                                  Ran(2, "[Gamma]", "03", 1, 2)};
    rows[0].worst = LintLevel::Warning;
    rows[0].rules = "weak";
    rows[2].worst = LintLevel::Error;
    rows[2].rules = "malformed";
    const struct {
        CheckColumn column;
        bool descending;
        std::vector<std::string> titles;
    } cases[] = {
        {CheckColumn::Number, false, {"[Alpha]", "[Gamma]", "[beta]"}},
        {CheckColumn::Number, true, {"[beta]", "[Gamma]", "[Alpha]"}},
        {CheckColumn::Title, false, {"[Alpha]", "[beta]", "[Gamma]"}},
        {CheckColumn::Title, true, {"[Gamma]", "[beta]", "[Alpha]"}},
        {CheckColumn::Samples, false, {"[Alpha]", "[Gamma]", "[beta]"}},
        {CheckColumn::Samples, true, {"[beta]", "[Gamma]", "[Alpha]"}},
        {CheckColumn::Clean, false, {"[Alpha]", "[beta]", "[Gamma]"}},
        {CheckColumn::Clean, true, {"[Gamma]", "[beta]", "[Alpha]"}},
        {CheckColumn::Findings, false, {"[Alpha]", "[beta]", "[Gamma]"}},
        {CheckColumn::Findings, true, {"[Gamma]", "[beta]", "[Alpha]"}},
    };
    for (const auto& c : cases) {
        // The same vector is sorted again for each case, so a case starts from the order the last
        // one left. The three rows differ in every column tested, so that starting order cannot
        // affect the result.
        SortRows(rows, c.column, c.descending);
        EXPECT_EQ(Titles(rows), c.titles) << static_cast<int>(c.column) << " " << c.descending;
    }
}

TEST_F(CheckTableTest, TheSummarySaysWhereARunStopped) {
    CheckResult result;
    result.sampleFiles = 10;
    result.cleanFiles = 30;
    result.samplesRead = 10;
    result.cleanRead = 2;
    result.samplesIdentified = 7;
    // The summary gives the lengths of these lists, not their contents: {0} is one record that hit
    // nothing.
    result.report.hitClean = {1, 2};
    result.report.hitNothing = {0};
    result.report.notRead.resize(1);
    result.stopped = true;
    EXPECT_EQ(
        CheckSummary(result),
        "Samples identified: 7 of 10. Records that hit clean files: 2. Records that hit nothing: "
        "1. Files not read: 1. Stopped after 12 of 40 files.");
    // With no clean file read, the stop falls at 10 + 0 of 10 + 30 files. The skipped flag
    // replaces the sentence on clean hits although hitClean still holds two entries, and an empty
    // notRead drops its sentence.
    result.cleanRead = 0;
    result.cleanSkipped = true;
    result.report.notRead.clear();
    EXPECT_EQ(CheckSummary(result),
              "Samples identified: 7 of 10. Clean files not reached. Records that hit nothing: 1. "
              "Stopped after 10 of 40 files.");
}

}  // namespace
