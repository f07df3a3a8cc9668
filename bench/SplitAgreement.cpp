// How well `make --split` finds families in a folder that mixes them: the
// whole reference corpus (Wine's i386 and amd64 modules, Go, Mono, EFI,
// NSIS, distlib's launchers, programs built here, clamav's packed ones),
// 32 generalised entry bytes a program, split at several thresholds and
// compared by the adjusted Rand index with a labelling made from each
// program's group and its first 8 generalised entry bytes.
//
//   ruvo_split_agreement CORPUS
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "authoring/SampleSplit.h"
#include "authoring/SignatureSampler.h"
#include "corpus/ReferenceCorpus.h"

namespace {

constexpr int kSampleBytes = 32;
constexpr std::size_t kLabelBytes = 8;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ruvo_split_agreement CORPUS\n");
        return 2;
    }
    std::string error;
    const auto files = ReadCorpusManifest(argv[1], error);
    if (!files) {
        std::fprintf(stderr, "ruvo_split_agreement: %s\n", error.c_str());
        return 2;
    }
    std::vector<SplitSample> samples;
    std::vector<std::string> groups;
    for (const CorpusFile& file : *files) {
        SignatureSampler sampler;
        sampler.Begin(0, kSampleBytes, true, true);
        if (sampler.SampleFile(file.path, SampleMode::EntryPoint, 0) != SampleOutcome::Sampled) {
            continue;
        }
        SplitSample sample{
            file.path, {sampler.LastSample().begin(), sampler.LastSample().end()}, {}};
        if (const auto& generalization = sampler.LastGeneralization()) {
            sample.wild = generalization->wild;
        }
        samples.push_back(std::move(sample));
        groups.push_back(file.group);
    }
    std::map<std::string, int> labelNumbers;
    std::vector<int> labels;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The first bytes as Make writes them, wild operands "??".
        const std::string head = GroupPattern(samples, {i}, false).substr(0, 3 * kLabelBytes);
        const auto [it, added] =
            labelNumbers.emplace(groups[i] + " " + head, static_cast<int>(labelNumbers.size()));
        labels.push_back(it->second);
    }
    std::printf("%zu programs, %zu families by group and first %zu entry bytes\n", samples.size(),
                labelNumbers.size(), kLabelBytes);
    std::printf("%10s %8s %8s %10s\n", "threshold", "groups", "ARI", "split ms");
    for (const double threshold : {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.75}) {
        const auto start = std::chrono::steady_clock::now();
        const auto found = SplitSamples(samples, threshold);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::vector<int> split(samples.size(), -1);
        for (std::size_t g = 0; g < found.size(); ++g) {
            for (const std::size_t member : found[g]) {
                split[member] = static_cast<int>(g);
            }
        }
        std::printf("%10.2f %8zu %8.3f %10.1f%s\n", threshold, found.size(),
                    AdjustedRandIndex(labels, split), ms,
                    threshold == kSplitDistance ? "  (make --split)" : "");
    }
    return 0;
}
