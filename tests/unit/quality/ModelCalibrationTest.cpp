#include "quality/ModelCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// With no counts every 2-byte string is worth 16 bits: one bucket, index 8.
TEST(ModelCalibration, EntryPointsAreCountedAgainstTheOtherProgramsOnly) {
    const std::vector<std::vector<std::uint8_t>> entries = {{1, 2, 9}, {1, 2, 8}, {1, 3}};
    const std::vector<CalibrationBucket> buckets = CalibrateEntryPoints(CodeModel(), entries, 2, 2);
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0].index, 8);
    EXPECT_EQ(buckets[0].strings, 3u);
    EXPECT_DOUBLE_EQ(buckets[0].places, 6) << "two other programs for each";
    EXPECT_DOUBLE_EQ(buckets[0].expected, 6 * std::exp2(-16));
    EXPECT_DOUBLE_EQ(buckets[0].observed, 2) << "01 02 begins one other program, twice over";
}

TEST(ModelCalibration, CodeIsCountedInTheOtherProgramsCodeOnly) {
    // Places 0 and 2 of each: 01 02 and 01 02, then 01 02 and 03 04.
    const std::vector<std::vector<std::uint8_t>> code = {{1, 2, 1, 2}, {1, 2, 3, 4}};
    const std::vector<CalibrationBucket> buckets = CalibrateAnywhere(CodeModel(), code, 1, 2, 2);
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0].strings, 4u);
    EXPECT_DOUBLE_EQ(buckets[0].places, 12) << "the other program's three places, for each";
    EXPECT_DOUBLE_EQ(buckets[0].expected, 12 * std::exp2(-16));
    EXPECT_DOUBLE_EQ(buckets[0].observed, 1 + 1 + 2 + 0);
    EXPECT_FALSE(Calibrated(buckets, 3, 0));
    EXPECT_TRUE(Calibrated(buckets, 3, 20)) << "too little expected to judge";
}

TEST(ModelCalibration, TheCurveRisesThroughWhatWasObserved) {
    // Rates expected / observed: 1/4 / 1/4, then 1/8 / 1/2 (the real bits
    // fall, so it is pooled with the one before), then 25/256 / 1/64; the
    // last bucket expected too little to be a point.
    const std::vector<CalibrationBucket> buckets = {
        {1, 10, 25, 25, 100},
        {2, 10, 25, 100, 200},
        {3, 10, 25, 4, 256},
        {20, 10, 1, 1, 1000},
    };
    const CodeModel::Curve curve = FitCurve(buckets, 20);
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.points[0].first, -std::log2(50.0 / 300));
    EXPECT_DOUBLE_EQ(curve.points[0].second, -std::log2(125.0 / 300));
    EXPECT_DOUBLE_EQ(curve.points[1].first, -std::log2(25.0 / 256));
    EXPECT_DOUBLE_EQ(curve.points[1].second, 6);
    // A model that is already honest is left as it is.
    const CodeModel::Curve same = FitCurve({{1, 10, 25, 25, 100}, {3, 10, 40, 40, 1000}}, 20);
    for (const auto& [raw, real] : same.points) {
        EXPECT_DOUBLE_EQ(raw, real);
    }
}

}  // namespace
