// ruvo-code-model: trains the code model on the reference corpus and
// measures how honest its figures are on the part held out.
//
//   ruvo-code-model train CORPUS OUT    train on CORPUS's training part, write OUT,
//                                       print the calibration on its held-out part
//   ruvo-code-model calibrate CORPUS [MODEL]
//                                       the calibration of MODEL (default: the built-in one)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/ReferenceCorpus.h"
#include "quality/ActiveCodeModel.h"
#include "quality/CodeModel.h"
#include "quality/ModelCalibration.h"

namespace {

// How much of each program the model sees.
constexpr std::size_t kEntryBytes = 64;
constexpr std::size_t kCodeBytes = 256 * 1024;
// The held-out code the calibration looks through, a program.
constexpr std::size_t kCalibrationCodeBytes = 16 * 1024;
constexpr std::size_t kCalibrationPlaces = 24;
// Observed within this factor of expected where expected reaches kEnough.
constexpr double kFactor = 3;
constexpr double kEnough = 20;
// The anywhere half's longest context and the counts it keeps.
constexpr int kAnywhereOrder = 4;
constexpr CodeModelTrainer::Pruning kEntryPruning{1, 1};
constexpr CodeModelTrainer::Pruning kAnywherePruning{2048, 48};

struct PartCode {
    std::vector<std::vector<std::uint8_t>> entries;
    std::vector<std::vector<std::uint8_t>> code;
};

PartCode ReadPart(const std::vector<CorpusFile>& files, const std::string& part,
                  std::size_t codeBytes) {
    PartCode read;
    for (const CorpusFile& file : files) {
        if (file.part != part) {
            continue;
        }
        if (auto program = ReadProgramCode(file.path, kEntryBytes, codeBytes)) {
            read.entries.push_back(std::move(program->entry));
            read.code.push_back(std::move(program->code));
        }
    }
    return read;
}

void PrintTable(const char* title, const std::vector<CalibrationBucket>& buckets, double perPlaces,
                const char* perName) {
    std::printf("%s\n", title);
    std::printf("  %-17s %8s %14s %14s %14s %14s %8s\n", "model p", "strings", "expected",
                "observed", perName, perName, "obs/exp");
    for (const CalibrationBucket& bucket : buckets) {
        const double ratio = bucket.expected > 0 ? bucket.observed / bucket.expected : 0;
        const bool judged = bucket.expected >= kEnough;
        const bool holds = ratio <= kFactor && ratio * kFactor >= 1;
        char range[32];
        std::snprintf(range, sizeof range, "2^-%d..2^-%d", 2 * bucket.index + 2, 2 * bucket.index);
        std::printf("  %-17s %8zu %14.1f %14.0f %14.4g %14.4g %8.2f %s\n", range, bucket.strings,
                    bucket.expected, bucket.observed, bucket.expected / bucket.places * perPlaces,
                    bucket.observed / bucket.places * perPlaces, ratio,
                    judged ? (holds ? "within 3x" : "OUTSIDE 3x") : "(expected < 20)");
    }
    std::printf("  %s\n\n", Calibrated(buckets, kFactor, kEnough)
                                ? "calibrated: every bucket with an expected sum of 20 or more "
                                  "is within 3x"
                                : "NOT calibrated");
}

// Which half of the training part a file is in while the curves are
// fitted: by a hash of its group, or of its module for Wine's packages
// (the same module, built for two machines, stays in one half).
int HalfOf(const CorpusFile& file) {
    std::string key = file.group;
    if (key.starts_with("deb-libwine-")) {
        const std::size_t module = file.path.rfind("-windows_");
        key = module == std::string::npos ? file.path : file.path.substr(module + 9);
    }
    std::uint32_t hash = 2166136261u;
    for (const char c : key) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return static_cast<int>(hash % 2);
}

CodeModel Count(const PartCode& code) {
    CodeModelTrainer trainer(CodeModel::kMaxOrder, kAnywhereOrder);
    for (std::size_t i = 0; i < code.entries.size(); ++i) {
        trainer.AddEntry(code.entries[i]);
        trainer.AddCode(code.code[i]);
    }
    return trainer.Finish(kEntryPruning, kAnywherePruning);
}

// Counts on one half of the training part, measures them on the other to fit
// the curves, then counts on the whole part and takes those curves.
CodeModel Train(const std::vector<CorpusFile>& files) {
    std::vector<CorpusFile> halves[2];
    for (const CorpusFile& file : files) {
        if (file.part == "train") {
            halves[HalfOf(file)].push_back(file);
        }
    }
    for (std::vector<CorpusFile>& half : halves) {
        for (CorpusFile& file : half) {
            file.part = "half";
        }
    }
    // Both ways round, so every training program is measured once.
    std::vector<CalibrationBucket> entryBuckets;
    std::vector<CalibrationBucket> anywhereBuckets;
    for (int counted = 0; counted < 2; ++counted) {
        const CodeModel model = Count(ReadPart(halves[counted], "half", kCodeBytes));
        const PartCode measured = ReadPart(halves[1 - counted], "half", kCalibrationCodeBytes);
        entryBuckets =
            MergeBuckets(entryBuckets, CalibrateEntryPoints(model, measured.entries, 2, 16));
        anywhereBuckets = MergeBuckets(
            anywhereBuckets, CalibrateAnywhere(model, measured.code, kCalibrationPlaces, 2, 16));
    }
    const CodeModel::Curve entry = FitCurve(entryBuckets, kEnough);
    const CodeModel::Curve anywhere = FitCurve(anywhereBuckets, kEnough);
    const PartCode train = ReadPart(files, "train", kCodeBytes);
    std::printf("counted on %zu programs; curves fitted on halves of %zu and %zu programs\n",
                train.entries.size(), halves[0].size(), halves[1].size());
    for (const auto* curve : {&entry, &anywhere}) {
        std::printf("  curve:");
        for (const auto& [raw, real] : curve->points) {
            std::printf(" %.1f>%.1f", raw, real);
        }
        std::printf("\n");
    }
    return Count(train).WithCurves(entry, anywhere);
}

// Prints the tables; the verdicts are in them, so a bench run goes on either way.
void Calibrate(const CodeModel& model, const std::vector<CorpusFile>& files) {
    const PartCode heldOut = ReadPart(files, "held-out", kCalibrationCodeBytes);
    std::printf("held-out part: %zu programs\n\n", heldOut.entries.size());
    const auto entry = CalibrateEntryPoints(model, heldOut.entries, 2, 16);
    PrintTable(
        "Entry points: beginnings of 2..16 bytes of each held-out program's entry code,\n"
        "against the other held-out entry points (exp/obs per 1,000 entry points)",
        entry, 1000, "per 1000 EP");
    const auto anywhere = CalibrateAnywhere(model, heldOut.code, kCalibrationPlaces, 2, 16);
    PrintTable(
        "Anywhere: strings of 2..16 bytes at spread places of each held-out program's code,\n"
        "against the other held-out code (exp/obs per MiB)",
        anywhere, 1024 * 1024, "per MiB");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || (args[0] == "train" && args.size() != 3) ||
        (args[0] == "calibrate" && args.size() > 3) ||
        (args[0] != "train" && args[0] != "calibrate")) {
        std::fprintf(stderr,
                     "usage: ruvo-code-model train CORPUS OUT\n"
                     "       ruvo-code-model calibrate CORPUS [MODEL]\n");
        return 2;
    }
    std::string error;
    const auto files = ReadCorpusManifest(args[1], error);
    if (!files) {
        std::fprintf(stderr, "ruvo-code-model: %s\n", error.c_str());
        return 2;
    }
    if (args[0] == "calibrate") {
        if (args.size() == 3) {
            setenv(kCodeModelVariable, args[2].c_str(), 1);
            if (const std::string refused = LoadCodeModel(); !refused.empty()) {
                std::fprintf(stderr, "ruvo-code-model: %s\n", refused.c_str());
                return 2;
            }
        }
        Calibrate(ActiveCodeModel(), *files);
        return 0;
    }
    const CodeModel model = Train(*files);
    const std::string bytes = model.Serialize();
    // What the programs would refuse is not written.
    if (!CodeModel::Parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                          error)) {
        std::fprintf(stderr, "ruvo-code-model: the trained model does not read back: %s\n",
                     error.c_str());
        return 1;
    }
    std::ofstream(args[2], std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    std::printf("%zu bytes of model in %s\n\n", bytes.size(), args[2].c_str());
    Calibrate(model, *files);
    return 0;
}
