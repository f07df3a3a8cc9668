/*
 * Checks how samples are divided into groups of similar byte strings, how a group becomes a
 * pattern, and how a division is scored against known labels. SampleDistance gives the share of
 * places that differ, SplitSamples groups sample indexes by it, and GroupPattern turns one group
 * into signature text. The random tests use fixed seeds, so a failure can be repeated.
 */
#include "authoring/SampleSplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// With `wild` left out, every byte counts as fixed.
SplitSample Sample(const std::string& name, std::vector<std::uint8_t> bytes,
                   std::vector<bool> wild = {}) {
    return {name, std::move(bytes), std::move(wild)};
}

// Three families of 32-byte samples, each member its family's bytes with a
// few of them changed, shuffled by name: the split finds the families.
TEST(SampleSplit, FamiliesWithAFewBytesChangedAreFoundAgain) {
    // Each member has at most 4 of 32 bytes changed, so two of one family differ in at most 8
    // places, a distance of 0.25, while unrelated random bytes differ nearly everywhere.
    std::mt19937 random(11);
    std::vector<std::vector<std::uint8_t>> families(3, std::vector<std::uint8_t>(32));
    for (auto& family : families) {
        for (auto& byte : family) {
            byte = static_cast<std::uint8_t>(random());
        }
    }
    std::vector<SplitSample> samples;
    std::vector<int> labels;
    for (int i = 0; i < 30; ++i) {
        const int family = i % 3;
        std::vector<std::uint8_t> bytes = families[static_cast<std::size_t>(family)];
        for (int changed = 0; changed < 4; ++changed) {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        // 7 and 30 share no factor, so the 30 names are all different and their order mixes the
        // families.
        samples.push_back(Sample("file" + std::to_string((i * 7) % 30), bytes));
        labels.push_back(family);
    }
    const auto groups = SplitSamples(samples);
    ASSERT_EQ(groups.size(), 3u);
    // Indexed by sample, as the labels are; a sample missing from all groups would keep -1 and
    // lower the score.
    std::vector<int> found(samples.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].size(), 10u);
        for (const std::size_t member : groups[g]) {
            found[member] = static_cast<int>(g);
        }
    }
    // Group numbers need not equal family numbers, because the index compares only which samples
    // are together.
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(labels, found), 1);
}

TEST(SampleSplit, OperandsWildInBothAgreeAndWildInOneDiffer) {
    const SplitSample upx = Sample("a", {0x60, 0xBE, 0, 0x60, 0x40, 0}, {0, 0, 1, 1, 1, 1});
    const SplitSample otherBuild = Sample("b", {0x60, 0xBE, 0, 0x80, 0x45, 0}, {0, 0, 1, 1, 1, 1});
    const SplitSample notGeneralised = Sample("c", {0x60, 0xBE, 0, 0x80, 0x45, 0});
    // The bytes at places 3 and 4 differ, but they are wild in both samples and so count as equal.
    EXPECT_DOUBLE_EQ(SampleDistance(upx, otherBuild), 0);
    // Four of six places are wild in one sample only. Places 2 and 5 count as different although
    // both samples hold 0 there.
    EXPECT_DOUBLE_EQ(SampleDistance(upx, notGeneralised), 4.0 / 6);
    EXPECT_DOUBLE_EQ(SampleDistance(upx, Sample("d", {})), 1) << "nothing to compare";
    // 4/6 is above the default limit, so the third sample starts a group of its own.
    EXPECT_EQ(SplitSamples({upx, otherBuild, notGeneralised}),
              (std::vector<std::vector<std::size_t>>{{0, 1}, {2}}));
    EXPECT_EQ(GroupPattern({upx, otherBuild}, {0, 1}, false), "60 BE ?? ?? ?? ?? ");
}

// A group's pattern is as long as its shortest sample, whatever the order.
TEST(SampleSplit, AGroupsPatternEndsWhereItsShortestSampleEnds) {
    const SplitSample shorter = Sample("a", {0x60, 0xBE});
    const SplitSample longer = Sample("b", {0x60, 0xBE, 0x11, 0x22});
    EXPECT_EQ(GroupPattern({shorter, longer}, {0, 1}, false), "60 BE ");
    EXPECT_EQ(GroupPattern({shorter, longer}, {1, 0}, false), "60 BE ");
}

TEST(SampleSplit, OneSampleIsOneGroupAndNoneIsNone) {
    EXPECT_EQ(SplitSamples({Sample("only", {1, 2, 3})}),
              (std::vector<std::vector<std::size_t>>{{0}}));
    EXPECT_TRUE(SplitSamples({}).empty());
}

// The split stops counting a distance early; it must choose exactly as
// comparing every sample in full with every group's first one would, ties
// to the group started first. Short samples over a small alphabet make
// ties and near ties common.
TEST(SampleSplit, StoppingEarlyChoosesAsTheFullDistancesDo) {
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<SplitSample> samples;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            // Names can repeat, which tests that equal names keep their input order.
            SplitSample sample = Sample("s" + std::to_string(random() % 100), {});
            const std::size_t length = random() % 9;
            for (std::size_t place = 0; place < length; ++place) {
                sample.bytes.push_back(static_cast<std::uint8_t>(random() % 3));
            }
            // Drawn apart from the byte count, so the wild flags can be fewer or more than the
            // bytes.
            const std::size_t wild = random() % 10;
            for (std::size_t place = 0; place < wild; ++place) {
                sample.wild.push_back(random() % 4 == 0);
            }
            samples.push_back(std::move(sample));
        }
        // Distances over such short samples often land exactly on these limits, and a distance
        // equal to the limit still joins.
        for (const double most : {0.0, 0.25, 0.5, 1.0}) {
            // From here the expected groups are built the slow way: samples in name order, each
            // compared in full with the first member of every group so far.
            std::vector<std::size_t> byName(samples.size());
            std::iota(byName.begin(), byName.end(), 0);
            std::stable_sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) {
                return samples[a].name < samples[b].name;
            });
            std::vector<std::vector<std::size_t>> expected;
            for (const std::size_t sample : byName) {
                // The group count serves as "none near enough yet".
                std::size_t nearest = expected.size();
                double nearestDistance = 0;
                for (std::size_t g = 0; g < expected.size(); ++g) {
                    const double distance =
                        SampleDistance(samples[expected[g].front()], samples[sample]);
                    // The strict comparison leaves a tie with the group that was started first.
                    if (distance <= most &&
                        (nearest == expected.size() || distance < nearestDistance)) {
                        nearest = g;
                        nearestDistance = distance;
                    }
                }
                if (nearest == expected.size()) {
                    expected.push_back({sample});
                } else {
                    expected[nearest].push_back(sample);
                }
            }
            // Larger groups come first; the stable sort keeps groups of equal size in the order
            // they were started.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.size() > b.size(); });
            ASSERT_EQ(SplitSamples(samples, most), expected) << "round " << round << ", " << most;
        }
    }
}

TEST(SampleSplit, TheAdjustedRandIndexIsOneForTheSameGroupsAndFallsBelowItOtherwise) {
    EXPECT_DOUBLE_EQ(AdjustedRandIndex({0, 0, 1, 1}, {5, 5, 7, 7}), 1) << "names do not matter";
    // Worked out by hand: of 15 pairs, 4 together in both, 6 in the first,
    // 7 in the second; 6 × 7 / 15 expected by chance.
    EXPECT_DOUBLE_EQ(AdjustedRandIndex({0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 1}),
                     (4 - 2.8) / (6.5 - 2.8));
    // No pair is together in both: 0 against 6 × 3 / 15 = 1.2 expected, so (0 - 1.2) / (4.5 -
    // 1.2), about -0.36.
    EXPECT_LT(AdjustedRandIndex({0, 0, 0, 1, 1, 1}, {0, 1, 2, 0, 1, 2}), 0);
}

}  // namespace
