// Splitting 10,000 samples of 256 bytes (Make's automatic length) into
// families: 100 families whose members differ in a tenth of their places
// with the operands of a few places wild, and the worst case, where no two
// samples are alike, so each starts a family and meets every one before it.
#include <benchmark/benchmark.h>

#include <random>

#include "authoring/SampleSplit.h"

namespace {

constexpr int kSamples = 10000;
constexpr std::size_t kBytes = 256;

std::vector<SplitSample> MakeSamples(int families) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::vector<std::uint8_t>> bases(static_cast<std::size_t>(families));
    for (auto& base : bases) {
        for (std::size_t i = 0; i < kBytes; ++i) {
            base.push_back(static_cast<std::uint8_t>(byte(random)));
        }
    }
    std::vector<SplitSample> samples;
    for (int i = 0; i < kSamples; ++i) {
        SplitSample sample;
        sample.name = "sample" + std::to_string(i) + ".exe";
        sample.bytes = bases[static_cast<std::size_t>(i % families)];
        sample.wild.assign(kBytes, false);
        for (std::size_t place = 0; place < kBytes; ++place) {
            if (place % 10 == static_cast<std::size_t>(i % 10)) {
                sample.bytes[place] = static_cast<std::uint8_t>(byte(random));
            }
            sample.wild[place] = place % 16 == 1;
        }
        samples.push_back(std::move(sample));
    }
    return samples;
}

void RunSplit(benchmark::State& state, int families) {
    const std::vector<SplitSample> samples = MakeSamples(families);
    std::size_t groups = 0;
    for (auto _ : state) {
        groups = SplitSamples(samples).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["families"] = static_cast<double>(groups);
}

void BM_Split10000Samples(benchmark::State& state) {
    RunSplit(state, 100);
}

void BM_Split10000SamplesNoneAlike(benchmark::State& state) {
    RunSplit(state, kSamples);
}

}  // namespace

BENCHMARK(BM_Split10000Samples)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Split10000SamplesNoneAlike)->Unit(benchmark::kMillisecond)->Iterations(1);
