/*
 * Checks how samples are split into families and how the record proposed for a family is measured.
 * Samples go through ProposeGroups, which gives each family its files and shared pattern, and then
 * through MeasureSplit, which adds the bits, the weak mark and the matches in other families.
 * SplitSummaryText puts the outcome into words. The groups handed to MeasureSplit come from the
 * same samples, as its counts compare the two.
 */
#include "authoring/SplitMeasure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/BytePattern.h"

namespace {

// With no counts the model prices each fixed bit as one: the figures are
// exact.
const CodeModel kUniform;

// a and b are one family whose last four places differ; c is another family,
// and d, as near to a as a is to b, is nearer c, so it joins c although a's
// family's pattern matches it; z shares nothing with anyone.
std::vector<SplitSample> Families() {
    return {
        {"a", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, {}},
        {"b", {0x11, 0x22, 0x33, 0x44, 0x99, 0xAA, 0xBB, 0xCC}, {}},
        {"c", {0x11, 0x22, 0x33, 0x45, 0x01, 0x02, 0x03, 0xFF}, {}},
        {"d", {0x11, 0x22, 0x33, 0x44, 0x01, 0x02, 0x03, 0xFF}, {}},
        {"z", {0xEE, 0xEE, 0xEE}, {}},
    };
}

TEST(SplitMeasure, EachRecordIsWeighedAndTriedOnTheOtherFamilies) {
    const std::vector<SplitSample> samples = Families();
    const MeasuredSplit split =
        MeasureSplit(samples, ProposeGroups(samples, false), true, {}, kUniform);
    ASSERT_EQ(split.groups.size(), 3u);
    const MeasuredGroup& first = split.groups[0];
    EXPECT_EQ(first.files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first.signature, "11 22 33 44 ?? ?? ?? ??");
    // Four fixed bytes of 8 bits make 32; wildcards add nothing. That is exactly what an
    // entry-point record wants, so the record is not weak.
    EXPECT_EQ(first.bits, 32);
    EXPECT_FALSE(first.weak);
    EXPECT_EQ(first.otherFamilies, 1) << "d begins with it";
    // No clean hits were counted, which is an absent value and not a zero.
    EXPECT_FALSE(first.cleanHits.has_value());

    const MeasuredGroup& second = split.groups[1];
    EXPECT_EQ(second.files, (std::vector<std::string>{"c", "d"}));
    // c has 45 and d has 44 in the fourth place, so only the low digit is open: 7 bytes and a half
    // make 60 bits.
    EXPECT_EQ(second.signature, "11 22 33 4? 01 02 03 FF");
    EXPECT_EQ(second.bits, 60);
    EXPECT_EQ(second.otherFamilies, 0);

    const MeasuredGroup& alone = split.groups[2];
    EXPECT_EQ(alone.bits, 24);
    EXPECT_TRUE(alone.weak) << "an entry-point record wants 32 bits";

    EXPECT_EQ(SplitSummaryText(samples.size(), split, 0),
              "5 files in 3 families; no clean folder was given, so the records are not cut; 1 "
              "record is weak; 1 record matches samples of other families too.");
}

TEST(SplitMeasure, AFamilyOfOperandsAloneGivesNoRecordAndTheSummarySaysSo) {
    const std::vector<SplitSample> samples = {
        {"a", {0x01, 0x02}, {true, true}},
        {"b", {0x03, 0x04}, {true, true}},
    };
    const std::vector<ProposedGroup> groups = ProposeGroups(samples, false);
    // The true flags mark both bytes as operands, so no byte is left to compare, yet the two files
    // still form one family.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(groups[0].pattern, "") << "wildcards alone would match anything";

    const MeasuredSplit split = MeasureSplit(samples, groups, true, {}, kUniform);
    EXPECT_EQ(SplitSummaryText(2, split, 1),
              "2 files in 1 family, 1 of which shares no byte and gives no record; each record "
              "cut against 1 clean file.");
    // The index counts from 0 and the title from 1.
    EXPECT_EQ(GroupTitle("Pack", 0), "Pack (group 1)");
}

TEST(SplitMeasure, AStoppedMeasureSaysSoAndAWholeOneDoesNot) {
    const std::vector<SplitSample> samples = Families();
    const std::vector<ProposedGroup> groups = ProposeGroups(samples, false);
    TaskProgress going;
    EXPECT_FALSE(MeasureSplit(samples, groups, true, {}, kUniform, &going).stopped);
    TaskProgress stopped;
    // Stopped before the call, so the measure ends early however fast it runs.
    stopped.Stop();
    const MeasuredSplit split = MeasureSplit(samples, groups, true, {}, kUniform, &stopped);
    EXPECT_TRUE(split.stopped) << "a window would otherwise list groups it never measured";
    EXPECT_LT(split.groups.size(), groups.size());
}

}  // namespace
