#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One file's sample as Make read it: its bytes, and which of them are
// wild (operands generalised away).
struct SplitSample {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<bool> wild;
};

// Samples that differ in at most this share of their places are one family.
// On the reference corpus, split by 32 generalised entry bytes, from half up
// the split agrees with families labelled by package and entry code above
// 0.99 (adjusted Rand index; 0.875 at a quarter; bench/SplitAgreement.cpp);
// half is the strictest of those, and clamav-testfiles' packers still fall apart.
inline constexpr double kSplitDistance = 0.5;

// The share of the places two samples share that differ: different bytes,
// or an operand generalised away in one only; 1 when they share no place.
double SampleDistance(const SplitSample& a, const SplitSample& b);

// Groups samples into families: each sample in name order joins the group
// whose first sample is nearest it, when that is within `maxDistance`, or
// starts a group of its own. Groups hold indexes into `samples`, the
// largest group first (ties: the one started first).
std::vector<std::vector<std::size_t>> SplitSamples(const std::vector<SplitSample>& samples,
                                                   double maxDistance = kSplitDistance);

// The pattern Make gives for the samples of one group, cut by CutAutoLength
// when `autoLength` is set.
std::string GroupPattern(const std::vector<SplitSample>& samples,
                         const std::vector<std::size_t>& group, bool autoLength);

// How well two labellings of the same items agree, adjusted for chance:
// 1 when they make the same groups, about 0 when no better than chance.
double AdjustedRandIndex(const std::vector<int>& first, const std::vector<int>& second);
