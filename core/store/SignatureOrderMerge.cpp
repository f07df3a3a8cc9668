#include "store/SignatureOrderMerge.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "store/RecordComparators.h"
#include "tasks/SharedWork.h"

namespace {

// Whether `a` goes before `b` by signature.
bool Before(const SignatureOrder& a, std::size_t i, const SignatureOrder& b, std::size_t j) {
    if (a.prefixes[i] != b.prefixes[j]) {
        return a.prefixes[i] < b.prefixes[j];
    }
    return CompareBySignature(&a.records[i], &b.records[j]) < 0;
}

// Ranges a core: enough that one holding many equal beginnings still leaves
// the others work.
constexpr std::size_t kRangesAThread = 4;

// Where the ranges part: prefixes taken evenly from the largest part, which
// is sorted, so they rise; records with equal prefixes share a range.
std::vector<std::uint64_t> RangeStarts(const std::vector<SignatureOrder>& parts,
                                       std::size_t ranges) {
    const SignatureOrder& largest = *std::max_element(
        parts.begin(), parts.end(), [](const SignatureOrder& a, const SignatureOrder& b) {
            return a.prefixes.size() < b.prefixes.size();
        });
    std::vector<std::uint64_t> starts;
    for (std::size_t r = 1; r < ranges; ++r) {
        const std::uint64_t start = largest.prefixes[largest.prefixes.size() * r / ranges];
        if (starts.empty() || start > starts.back()) {
            starts.push_back(start);
        }
    }
    return starts;
}

}  // namespace

SignatureOrder MergeSignatureOrders(std::vector<SignatureOrder>& parts) {
    if (parts.size() == 1) {
        SignatureOrder only = std::move(parts.front());
        parts.clear();
        return only;
    }
    SignatureOrder merged;
    std::size_t total = 0;
    for (const SignatureOrder& part : parts) {
        total += part.records.size();
    }
    if (total == 0) {
        parts.clear();
        return merged;
    }
    const unsigned threads = ThreadsFor(total / 8192);
    const std::vector<std::uint64_t> starts = RangeStarts(parts, threads * kRangesAThread);
    const std::size_t ranges = starts.size() + 1;
    // cuts[p * (ranges + 1) + r]: where range r starts in part p.
    std::vector<std::size_t> cuts(parts.size() * (ranges + 1));
    std::vector<std::size_t> rangeAt(ranges + 1, 0);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const LargeVector<std::uint64_t>& prefixes = parts[p].prefixes;
        std::size_t* const cut = cuts.data() + p * (ranges + 1);
        cut[ranges] = prefixes.size();
        for (std::size_t r = 1; r < ranges; ++r) {
            cut[r] = static_cast<std::size_t>(
                std::lower_bound(prefixes.begin(), prefixes.end(), starts[r - 1]) -
                prefixes.begin());
        }
        for (std::size_t r = 0; r < ranges; ++r) {
            rangeAt[r + 1] += cut[r + 1] - cut[r];
        }
    }
    for (std::size_t r = 0; r < ranges; ++r) {
        rangeAt[r + 1] += rangeAt[r];
    }
    merged.records.resize(total);
    merged.prefixes.resize(total);
    merged.places.resize(total);
    ForEachShared(ranges, 1, threads, [&](std::size_t r) {
        std::vector<std::size_t> next(parts.size());
        std::vector<std::size_t> end(parts.size());
        for (std::size_t p = 0; p < parts.size(); ++p) {
            next[p] = cuts[p * (ranges + 1) + r];
            end[p] = cuts[p * (ranges + 1) + r + 1];
        }
        for (std::size_t out = rangeAt[r]; out < rangeAt[r + 1]; ++out) {
            // The first of the parts' next records; an earlier part wins a tie.
            std::size_t best = parts.size();
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (next[p] < end[p] &&
                    (best == parts.size() || Before(parts[p], next[p], parts[best], next[best]))) {
                    best = p;
                }
            }
            const std::size_t i = next[best]++;
            merged.records[out] = parts[best].records[i];
            merged.prefixes[out] = parts[best].prefixes[i];
            merged.places[out] = parts[best].places[i];
        }
    });
    parts.clear();
    return merged;
}
