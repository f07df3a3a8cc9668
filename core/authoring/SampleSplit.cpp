#include "authoring/SampleSplit.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>

#include "authoring/SignatureSampler.h"

namespace {

// A sample's places as one code each: the byte, or kWild for an operand
// generalised away. A place wild in both is the same operand in both; wild
// in one only, an operand where the other has something else: two places
// differ exactly when their codes do.
using PlaceCodes = std::vector<std::uint16_t>;
constexpr std::uint16_t kWild = 0x100;

PlaceCodes CodesOf(const SplitSample& sample) {
    PlaceCodes codes(sample.bytes.begin(), sample.bytes.end());
    for (std::size_t i = 0; i < codes.size() && i < sample.wild.size(); ++i) {
        if (sample.wild[i]) {
            codes[i] = kWild;
        }
    }
    return codes;
}

// The distance, or anything above `limit` once the places that differ pass
// it. Counted a block at a time, which the compiler turns into vector code.
double DistanceUpTo(const PlaceCodes& a, const PlaceCodes& b, double limit) {
    const std::size_t places = std::min(a.size(), b.size());
    if (places == 0) {
        return 1;
    }
    constexpr std::size_t kBlock = 32;
    const double most = limit * double(places);
    std::size_t differ = 0;
    for (std::size_t from = 0; from < places && double(differ) <= most; from += kBlock) {
        const std::size_t to = std::min(places, from + kBlock);
        for (std::size_t i = from; i < to; ++i) {
            differ += a[i] != b[i] ? 1 : 0;
        }
    }
    return double(differ) / double(places);
}

}  // namespace

double SampleDistance(const SplitSample& a, const SplitSample& b) {
    return DistanceUpTo(CodesOf(a), CodesOf(b), 1);
}

std::vector<std::vector<std::size_t>> SplitSamples(const std::vector<SplitSample>& samples,
                                                   double maxDistance) {
    std::vector<std::size_t> byName(samples.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) {
        return samples[a].name < samples[b].name;
    });
    std::vector<PlaceCodes> codes;
    codes.reserve(samples.size());
    for (const SplitSample& sample : samples) {
        codes.push_back(CodesOf(sample));
    }
    std::vector<std::vector<std::size_t>> groups;
    for (const std::size_t sample : byName) {
        std::size_t nearest = groups.size();
        double nearestDistance = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // Past the nearest so far, a group cannot be chosen: stop counting there.
            const double limit = nearest == groups.size() ? maxDistance : nearestDistance;
            const double distance = DistanceUpTo(codes[groups[g].front()], codes[sample], limit);
            if (distance <= maxDistance &&
                (nearest == groups.size() || distance < nearestDistance)) {
                nearest = g;
                nearestDistance = distance;
            }
        }
        if (nearest == groups.size()) {
            groups.push_back({sample});
        } else {
            groups[nearest].push_back(sample);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return groups;
}

std::string GroupPattern(const std::vector<SplitSample>& samples,
                         const std::vector<std::size_t>& group, bool autoLength) {
    SignatureSampler sampler;
    sampler.Begin(0, SignatureSampler::kMaxCells);
    for (const std::size_t member : group) {
        sampler.MergeSample(samples[member].bytes, &samples[member].wild);
    }
    return sampler.BuildPattern(autoLength);
}

double AdjustedRandIndex(const std::vector<int>& first, const std::vector<int>& second) {
    const auto pairs = [](double n) { return n * (n - 1) / 2; };
    std::map<std::pair<int, int>, double> both;
    std::map<int, double> firstSizes;
    std::map<int, double> secondSizes;
    const std::size_t count = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < count; ++i) {
        ++both[{first[i], second[i]}];
        ++firstSizes[first[i]];
        ++secondSizes[second[i]];
    }
    double index = 0;
    for (const auto& [labels, n] : both) {
        index += pairs(n);
    }
    double firstPairs = 0;
    for (const auto& [label, n] : firstSizes) {
        firstPairs += pairs(n);
    }
    double secondPairs = 0;
    for (const auto& [label, n] : secondSizes) {
        secondPairs += pairs(n);
    }
    const double expected = count < 2 ? 0 : firstPairs * secondPairs / pairs(double(count));
    const double most = (firstPairs + secondPairs) / 2;
    return most == expected ? 1 : (index - expected) / (most - expected);
}
