/*
 * Measures how well a code model's probabilities agree with real programs, and derives a
 * correction curve from the difference. The two Calibrate functions price strings with the model,
 * count how often other programs hold them, and sum both figures into buckets two bits wide. A
 * string's own program is left out on both sides, since it holds the string by construction. The
 * buckets, merged across runs if wanted, then go to Calibrated for a verdict or to FitCurve for
 * the curve.
 */
#include "quality/ModelCalibration.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

// No copy is made: the maps below use these views as keys, so the programs' bytes must stay
// unchanged while they live.
std::string_view View(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A mask of 0xFF fixes every bit, so the model prices the exact bytes with no wildcards.
BytePattern Fixed(std::span<const std::uint8_t> bytes) {
    BytePattern pattern;
    pattern.value.assign(bytes.begin(), bytes.end());
    pattern.mask.assign(bytes.size(), 0xFF);
    return pattern;
}

// Buckets filled by string, kept by index.
class Buckets {
public:
    void Add(double bits, double places, double observed) {
        // 7.3 bits give index 3, the bucket for 6 up to 8 bits.
        const int index = static_cast<int>(std::floor(bits / 2));
        CalibrationBucket& bucket = byIndex_[index];
        bucket.index = index;
        ++bucket.strings;
        // A string of 10 bits looked for at 2048 places adds 2048 / 1024 = 2 expected hits.
        bucket.expected += std::exp2(-bits) * places;
        bucket.observed += observed;
        bucket.places += places;
    }
    // The map is ordered by index, so the buckets come out with the fewest bits first, the order
    // FitCurve pools them in.
    std::vector<CalibrationBucket> Take() const {
        std::vector<CalibrationBucket> buckets;
        for (const auto& [index, bucket] : byIndex_) {
            buckets.push_back(bucket);
        }
        return buckets;
    }

private:
    std::map<int, CalibrationBucket> byIndex_;
};

}  // namespace

std::vector<CalibrationBucket> CalibrateEntryPoints(
    const CodeModel& model, const std::vector<std::vector<std::uint8_t>>& entries,
    std::size_t shortest, std::size_t longest) {
    // A length of 0 would make bits[length - 1] below wrap around.
    shortest = std::max<std::size_t>(shortest, 1);
    std::unordered_map<std::string_view, std::size_t> programsBeginningSo;
    for (const std::vector<std::uint8_t>& entry : entries) {
        for (std::size_t length = shortest; length <= std::min(longest, entry.size()); ++length) {
            ++programsBeginningSo[View(std::span(entry).first(length))];
        }
    }
    Buckets buckets;
    // The size is unsigned, so subtracting 1 from an empty set would wrap.
    const double others = entries.empty() ? 0 : double(entries.size() - 1);
    for (const std::vector<std::uint8_t>& entry : entries) {
        const std::size_t end = std::min(longest, entry.size());
        if (end < shortest) {
            continue;
        }
        const std::vector<double> bits =
            model.PrefixBits(Fixed(std::span(entry).first(end)), SearchPlace::EntryPoint);
        for (std::size_t length = shortest; length <= end; ++length) {
            // The first pass counted this very beginning, so at() finds it and the count is at
            // least 1. If 2 of 3 programs share it, each adds one string with 2 places and 1
            // observed.
            const auto seen = programsBeginningSo.at(View(std::span(entry).first(length)));
            buckets.Add(bits[length - 1], others, double(seen - 1));
        }
    }
    return buckets.Take();
}

std::vector<CalibrationBucket> CalibrateAnywhere(const CodeModel& model,
                                                 const std::vector<std::vector<std::uint8_t>>& code,
                                                 std::size_t placesPerProgram, std::size_t shortest,
                                                 std::size_t longest) {
    struct Sample {
        std::size_t program;
        std::string_view bytes;
        double bits;
    };
    // How often each sampled string stands in each program's code, counted
    // only for the programs it was sampled from; and in all code.
    struct Seen {
        std::size_t total = 0;
        std::unordered_map<std::size_t, std::size_t> inSource;
    };
    // The first two bytes of every string filter the places worth a look.
    shortest = std::max<std::size_t>(shortest, 2);
    std::vector<Sample> samples;
    std::vector<std::unordered_map<std::string_view, std::unique_ptr<Seen>>> byLength(longest + 1);
    std::bitset<65536> firstTwo;
    for (std::size_t program = 0; program < code.size(); ++program) {
        const std::vector<std::uint8_t>& bytes = code[program];
        // Skipping short programs keeps the subtraction below from wrapping, and a place count of
        // 0 would divide by zero.
        if (bytes.size() < longest || longest < shortest || placesPerProgram == 0) {
            continue;
        }
        // The division rounds down, so more places than asked for may be taken. With 1012 bytes, a
        // longest of 12 and 10 places, the stride is 100 and offsets 0 to 1000 give 11 samples.
        const std::size_t stride =
            std::max<std::size_t>(1, (bytes.size() - longest) / placesPerProgram);
        for (std::size_t at = 0; at + longest <= bytes.size(); at += stride) {
            const std::span<const std::uint8_t> place(bytes.data() + at, longest);
            const std::vector<double> bits = model.PrefixBits(Fixed(place), SearchPlace::Anywhere);
            firstTwo.set(std::size_t{place[0]} << 8 | place[1]);
            for (std::size_t length = shortest; length <= longest; ++length) {
                const std::string_view string = View(place.first(length));
                samples.push_back({program, string, bits[length - 1]});
                std::unique_ptr<Seen>& seen = byLength[length][string];
                if (!seen) {
                    seen = std::make_unique<Seen>();
                }
                // Marks the program as a source with a count of 0; the sweep raises own counts
                // only for programs entered here. A repeated sample changes nothing.
                seen->inSource.emplace(program, 0);
            }
        }
    }
    std::vector<double> placesOfLength(longest + 1, 0);
    for (std::size_t program = 0; program < code.size(); ++program) {
        const std::vector<std::uint8_t>& bytes = code[program];
        for (std::size_t length = shortest; length <= longest && length <= bytes.size(); ++length) {
            // 100 bytes have 97 places for a string of 4. Programs shorter than the length add
            // none.
            placesOfLength[length] += double(bytes.size() - length + 1);
        }
        for (std::size_t at = 0; at + shortest <= bytes.size(); ++at) {
            // Loses no match: every sampled string has at least two bytes, and its first two were
            // set in the filter. It spares most lookups when few pairs are set.
            if (!firstTwo.test(std::size_t{bytes[at]} << 8 | bytes[at + 1])) {
                continue;
            }
            for (std::size_t length = shortest; length <= longest && at + length <= bytes.size();
                 ++length) {
                const auto found =
                    byLength[length].find(View(std::span(bytes).subspan(at, length)));
                if (found != byLength[length].end()) {
                    ++found->second->total;
                    if (const auto own = found->second->inSource.find(program);
                        own != found->second->inSource.end()) {
                        ++own->second;
                    }
                }
            }
        }
    }
    Buckets buckets;
    for (const Sample& sample : samples) {
        const std::size_t length = sample.bytes.size();
        const Seen& seen = *byLength[length].at(sample.bytes);
        // Cannot wrap, since only programs of at least `longest` bytes were sampled.
        const double ownPlaces = double(code[sample.program].size() - length + 1);
        // A string seen 9 times in all, 4 of them in its own program, counts as 5 observed. A
        // string sampled twice is added twice.
        buckets.Add(sample.bits, placesOfLength[length] - ownPlaces,
                    double(seen.total - seen.inSource.at(sample.program)));
    }
    return buckets.Take();
}

// With a factor of 2 and 40 expected, 20 to 80 observed passes, both ends included. Buckets below
// `enough` pass unjudged, so an empty set is calibrated.
bool Calibrated(const std::vector<CalibrationBucket>& buckets, double factor, double enough) {
    return std::all_of(buckets.begin(), buckets.end(), [&](const CalibrationBucket& bucket) {
        return bucket.expected < enough || (bucket.observed <= bucket.expected * factor &&
                                            bucket.observed * factor >= bucket.expected);
    });
}

CodeModel::Curve FitCurve(const std::vector<CalibrationBucket>& buckets, double enough) {
    // Both figures as rates over the pool's places, so a model already
    // honest gets the curve that changes nothing.
    struct Pool {
        double expected, observed, places;
        // 8 expected in 8192 places is 10 raw bits; 32 observed there is 8 real bits.
        double Raw() const { return -std::log2(expected / places); }
        double Real() const { return -std::log2(observed / places); }
    };
    std::vector<Pool> pools;
    for (const CalibrationBucket& bucket : buckets) {
        // Nothing observed would make the real bits infinite, so such a bucket gives no point.
        if (bucket.expected < enough || bucket.observed <= 0 || bucket.places <= 0) {
            continue;
        }
        pools.push_back({bucket.expected, bucket.observed, bucket.places});
        // Pool adjacent violators: the real bits must not fall as the model's rise.
        while (pools.size() > 1 && pools.back().Real() < pools[pools.size() - 2].Real()) {
            const Pool last = pools.back();
            pools.pop_back();
            Pool& into = pools.back();
            into.expected += last.expected;
            into.observed += last.observed;
            into.places += last.places;
        }
    }
    CodeModel::Curve curve;
    for (const Pool& pool : pools) {
        // Keeps the real bits from going below 0 or below the previous point.
        const double real =
            std::max(pool.Real(), curve.points.empty() ? 0.0 : curve.points.back().second);
        // The first coordinates must rise strictly, so a pool whose raw bits do not exceed the
        // last point's is dropped.
        if (curve.points.empty() || pool.Raw() > curve.points.back().first) {
            curve.points.emplace_back(pool.Raw(), real);
        }
    }
    return curve;
}

std::vector<CalibrationBucket> MergeBuckets(const std::vector<CalibrationBucket>& first,
                                            const std::vector<CalibrationBucket>& second) {
    // The ordered map returns the sums by rising index, whatever order the inputs had, so the
    // result can go straight to FitCurve. An index found in one set only is kept as it is.
    std::map<int, CalibrationBucket> byIndex;
    for (const auto* buckets : {&first, &second}) {
        for (const CalibrationBucket& bucket : *buckets) {
            CalibrationBucket& into = byIndex[bucket.index];
            into.index = bucket.index;
            into.strings += bucket.strings;
            into.expected += bucket.expected;
            into.observed += bucket.observed;
            into.places += bucket.places;
        }
    }
    std::vector<CalibrationBucket> merged;
    for (const auto& [index, bucket] : byIndex) {
        merged.push_back(bucket);
    }
    return merged;
}
