/*
 * Gives MakeHitReport hand-written scans of samples and clean files, with earlier scans of the
 * same files as the baseline, and checks the tallies, lists and changes it derives. No file is
 * read: the paths are mere labels, and the index supplies the records that the scans' numbers
 * refer to.
 */
#include "scan/HitReport.h"

#include <gtest/gtest.h>

#include "support/StoreFixture.h"

namespace {

class HitReportTest : public StoreFixture {};

TEST_F(HitReportTest, TalliesSilentNoisyUnidentifiedAndChanges) {
    Add("[Good]", "60 E8");
    Add("[Noisy]", "4D 5A");
    Add("[Silent]", "90 90");
    const SignatureIndex index(store_);
    const auto title = [&](int i) { return std::string(index.Record(i).Title()); };
    // Looked up by title, so the test does not rest on the index keeping the order of adding.
    int good = 0;
    int noisy = 0;
    for (int i = 0; i < index.RecordCount(); ++i) {
        good = title(i) == "[Good]" ? i : good;
        noisy = title(i) == "[Noisy]" ? i : noisy;
    }
    // Here s4 has an error and c2 below is not a regular file. Both count as not read, which keeps
    // s4 out of the unidentified.
    const std::vector<FileScan> samples = {{"s1", {good}, 0, false},
                                           {"s2", {good, noisy}, 0, false},
                                           {"s3", {}, 0, false},
                                           {"s4", {}, 5, false}};
    const std::vector<FileScan> clean = {{"c1", {noisy}, 0, false}, {"c2", {}, 0, true}};
    // Differs from the new scans in s2 and s3 alone, hence two changes.
    const std::vector<FileScan> before = {{"s1", {good}, 0, false},  {"s2", {good}, 0, false},
                                          {"s3", {good}, 0, false},  {"s4", {}, 5, false},
                                          {"c1", {noisy}, 0, false}, {"c2", {}, 0, true}};
    const HitReport report = MakeHitReport(index, samples, clean, &index, before);

    EXPECT_EQ(report.tallies[static_cast<std::size_t>(good)].samples, 2);
    EXPECT_EQ(report.tallies[static_cast<std::size_t>(noisy)].samples, 1);
    EXPECT_EQ(report.tallies[static_cast<std::size_t>(noisy)].clean, 1);
    ASSERT_EQ(report.hitNothing.size(), 1u);
    EXPECT_EQ(title(report.hitNothing[0]), "[Silent]");
    EXPECT_EQ(report.hitClean, std::vector<int>{noisy});
    EXPECT_EQ(report.unidentified, std::vector<std::string>{"s3"});
    ASSERT_EQ(report.notRead.size(), 2u);
    ASSERT_EQ(report.changes.size(), 2u);
    EXPECT_EQ(report.changes[0].path, "s2");
    EXPECT_EQ(report.changes[0].added, std::vector<std::string>{"[Noisy]"});
    EXPECT_EQ(report.changes[1].path, "s3");
    EXPECT_EQ(report.changes[1].lost, std::vector<std::string>{"[Good]"});
}

}  // namespace
