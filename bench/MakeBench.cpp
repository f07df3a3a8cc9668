// Make over a folder of 2,000 sample files, beside reading the same bytes,
// and Make that generalises operands beside Make that does not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "authoring/SampleFolderRun.h"
#include "support/PeBuilder.h"
#include "support/TempDir.h"

namespace {

constexpr int kSamples = 2000;

// Writes the files on the first call only and removes them with the static folder at exit. Callers
// call it ahead of their timed loop, which keeps the writing out of the figures.
const TempDir& Samples() {
    static const TempDir folder;
    static const bool made = [] {
        for (int i = 0; i < kSamples; ++i) {
            // The varying part runs from 10 to 89, always two digits and so always one byte of the
            // hex text; file 85 gets "15".
            const std::string code = "60 E8 " + std::to_string(10 + i % 80) + " 00 00 00 5D 81 ED";
            // Eight entry points, 16 bytes apart, with the code moved along to match. The section
            // puts address 0x1000 at file offset 0x400, so file 3 has its entry at 0x1040 and its
            // code at 0x440.
            WriteFile(folder.File("sample" + std::to_string(i) + ".exe"),
                      PeBuilder()
                          .EntryPoint(0x1010 + 16 * static_cast<std::uint32_t>(i % 8))
                          .Section(0x1000, 0x1000, 0x400)
                          .Bytes(0x410 + 16 * static_cast<std::uint32_t>(i % 8), HexBytes(code))
                          .MinimumSize(0x2000)
                          .Build());
        }
        return true;
    }();
    benchmark::DoNotOptimize(made);
    return folder;
}

void RunMake(benchmark::State& state, bool generalize) {
    SampleRunRequest request;
    request.folder = Samples().Path();
    request.mode = SampleMode::EntryPoint;
    request.generalize = generalize;
    for (auto _ : state) {
        // A new sampler for each iteration, so that no cells or text carry over from the last one.
        SignatureSampler sampler;
        benchmark::DoNotOptimize(RunSampleFolder(sampler, request).sampled);
    }
}

void BM_Make(benchmark::State& state) {
    RunMake(state, false);
}

void BM_MakeGeneralized(benchmark::State& state) {
    RunMake(state, true);
}

// What generalising is measured against: the same Make without it.
void BM_MakeGeneralized_Floor(benchmark::State& state) {
    RunMake(state, false);
}

// The floor: open, map and read every byte of every sample.
void BM_Make_Floor(benchmark::State& state) {
    // Makes the files before timing starts; otherwise the first iteration would pay for writing
    // them.
    Samples();
    for (auto _ : state) {
        unsigned sum = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Samples().Path())) {
            const int fd = ::open(entry.path().c_str(), O_RDONLY);
            struct stat info {};
            ::fstat(fd, &info);
            const auto size = static_cast<std::size_t>(info.st_size);
            void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            const auto* bytes = static_cast<const unsigned char*>(view);
            // One byte in every 64 is read, which still touches every page of the mapping: a file
            // of 0x2000 bytes takes 128 reads.
            for (std::size_t i = 0; i < size; i += 64) {
                sum += bytes[i];
            }
            ::munmap(view, size);
            ::close(fd);
        }
        // Using the sum keeps the compiler from dropping the reads that produce it.
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

// Each benchmark repeats for at least a second, so that a figure and its floor both rest on a
// comparable stretch of work.
BENCHMARK(BM_Make)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Make_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MakeGeneralized)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MakeGeneralized_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
