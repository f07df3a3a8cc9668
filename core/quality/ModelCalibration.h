#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quality/CodeModel.h"

// The strings whose model bits fall in [2 × index, 2 × index + 2): one
// bucket for every factor of 4 in probability.
struct CalibrationBucket {
    int index = 0;
    std::size_t strings = 0;
    double expected = 0;  // the sum of p × the places each string was looked for
    double observed = 0;  // the sum of the places that did hold it
    // The places looked at for the bucket's strings, in all (entry points, or bytes of code).
    double places = 0;
};

// For every program and every beginning of `shortest`..`longest` bytes of
// its entry code: the model's probability p that a real entry point begins
// so; expected = p × the other programs, observed = the other programs whose
// entry code does begin so. Buckets by p, the most likely first.
std::vector<CalibrationBucket> CalibrateEntryPoints(
    const CodeModel& model, const std::vector<std::vector<std::uint8_t>>& entries,
    std::size_t shortest, std::size_t longest);

// The same for code anywhere: strings of `shortest`..`longest` bytes taken
// at `placesPerProgram` evenly spread places of each program's code,
// expected = p × the places of the other programs' code, observed = how
// often the other programs' code holds the string.
std::vector<CalibrationBucket> CalibrateAnywhere(const CodeModel& model,
                                                 const std::vector<std::vector<std::uint8_t>>& code,
                                                 std::size_t placesPerProgram, std::size_t shortest,
                                                 std::size_t longest);

// Observed within `factor` of expected, either way, in every bucket whose
// expected sum reaches `enough`.
bool Calibrated(const std::vector<CalibrationBucket>& buckets, double factor, double enough);

// The curve that makes a model's figures honest, from buckets measured
// with no curve on code its counts never saw: each bucket whose expected
// sum reaches `enough` and whose strings were seen (pooled with its
// neighbours until the real bits rise with the model's) is a point (the
// bits of its expected rate, the bits of its observed rate). Where expected sums are
// smaller the measure says too little to move the model's figures.
CodeModel::Curve FitCurve(const std::vector<CalibrationBucket>& buckets, double enough);

// Two sets of buckets as one: the sums of the buckets of each index.
std::vector<CalibrationBucket> MergeBuckets(const std::vector<CalibrationBucket>& first,
                                            const std::vector<CalibrationBucket>& second);
