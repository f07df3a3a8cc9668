// The search for records that match anywhere, alone, over 5 MB in memory:
// random bytes, zeros, and files built against the records: one 6-byte
// pattern repeated, holding the only run of fixed bytes that 1,000 records
// share, and the same run every 6 bytes with two random bytes between, which
// no repetition lets the search pass over. Each beside random bytes, its floor: a file is never
// trusted, so no content may make the search much slower than random bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "scan/AnywhereMatcher.h"
#include "text/BytePattern.h"

namespace {

constexpr std::size_t kFileSize = 5 * 1000 * 1000;
constexpr int kRecords = 1000;

// "DE AD BE EF" and then single fixed bytes between wildcards.
const std::vector<BytePattern>& SharedAnchorPatterns() {
    static const std::vector<BytePattern> patterns = [] {
        std::mt19937 random(9);
        std::vector<BytePattern> made;
        for (int i = 0; i < kRecords; ++i) {
            std::string text = "DE AD BE EF";
            for (int k = 0; k < 16; ++k) {
                char digits[4];
                std::snprintf(digits, sizeof digits, "%02X",
                              static_cast<unsigned>(random() & 0xFF));
                text += k % 2 == 0 || random() % 2 == 0 ? std::string(" ??")
                                                        : " " + std::string(digits);
            }
            made.push_back(ParseBytePattern(text).pattern);
        }
        return made;
    }();
    return patterns;
}

std::vector<std::uint8_t> RandomBytes() {
    std::mt19937 random(4);
    std::vector<std::uint8_t> bytes(kFileSize);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

std::vector<std::uint8_t> RepeatedAnchor() {
    static const std::uint8_t kPattern[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11};
    std::vector<std::uint8_t> bytes(kFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = kPattern[i % sizeof kPattern];
    }
    return bytes;
}

std::vector<std::uint8_t> AnchorAmongRandomBytes() {
    std::vector<std::uint8_t> bytes = RandomBytes();
    static const std::uint8_t kAnchor[] = {0xDE, 0xAD, 0xBE, 0xEF};
    for (std::size_t i = 0; i + 6 <= bytes.size(); i += 6) {
        std::copy(std::begin(kAnchor), std::end(kAnchor), bytes.begin() + static_cast<long>(i));
    }
    return bytes;
}

void Search(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    std::vector<const BytePattern*> pointers;
    for (const BytePattern& pattern : SharedAnchorPatterns()) {
        pointers.push_back(&pattern);
    }
    const AnywhereMatcher matcher(std::move(pointers));
    AnywhereScratch scratch;
    for (auto _ : state) {
        matcher.Match(file, scratch);
        benchmark::DoNotOptimize(scratch.found.data());
    }
    // Bytes in billions a second, inverted: nanoseconds a byte.
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(file.size()) / 1e9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AnywhereRandom(benchmark::State& state) {
    Search(state, RandomBytes());
}
void BM_AnywhereZeros(benchmark::State& state) {
    Search(state, std::vector<std::uint8_t>(kFileSize, 0));
}
void BM_AnywhereZeros_Floor(benchmark::State& state) {
    Search(state, RandomBytes());
}
void BM_AnywhereBuiltFile(benchmark::State& state) {
    Search(state, RepeatedAnchor());
}
void BM_AnywhereBuiltFile_Floor(benchmark::State& state) {
    Search(state, RandomBytes());
}
void BM_AnywhereAnchorAmongRandom(benchmark::State& state) {
    Search(state, AnchorAmongRandomBytes());
}
void BM_AnywhereAnchorAmongRandom_Floor(benchmark::State& state) {
    Search(state, RandomBytes());
}

}  // namespace

BENCHMARK(BM_AnywhereRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnywhereZeros)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnywhereZeros_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnywhereBuiltFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnywhereBuiltFile_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnywhereAnchorAmongRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnywhereAnchorAmongRandom_Floor)->Unit(benchmark::kMillisecond);
