#include "authoring/SampleSplit.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "authoring/SignatureSampler.h"

namespace {

// The distance, or anything above `limit` once the places that differ pass it.
double DistanceUpTo(const SplitSample& a, const SplitSample& b, double limit) {
    const std::size_t places = std::min(a.bytes.size(), b.bytes.size());
    if (places == 0) {
        return 1;
    }
    const double most = limit * double(places);
    // A place wild in both is the same operand in both; wild in one only,
    // an operand where the other has something else.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < places && double(differ) <= most; ++i) {
        const bool wildA = i < a.wild.size() && a.wild[i];
        const bool wildB = i < b.wild.size() && b.wild[i];
        differ += wildA != wildB || (!wildA && a.bytes[i] != b.bytes[i]) ? 1 : 0;
    }
    return double(differ) / double(places);
}

}  // namespace

double SampleDistance(const SplitSample& a, const SplitSample& b) {
    return DistanceUpTo(a, b, 1);
}

std::vector<std::vector<std::size_t>> SplitSamples(const std::vector<SplitSample>& samples,
                                                   double maxDistance) {
    std::vector<std::size_t> byName(samples.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) {
        return samples[a].name < samples[b].name;
    });
    std::vector<std::vector<std::size_t>> groups;
    for (const std::size_t sample : byName) {
        std::size_t nearest = groups.size();
        double nearestDistance = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const double distance =
                DistanceUpTo(samples[groups[g].front()], samples[sample], maxDistance);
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
