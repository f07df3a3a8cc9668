#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "authoring/SignatureSampler.h"
#include "tasks/TaskProgress.h"

struct SampleRunRequest {
    std::string folder;
    SampleMode mode = SampleMode::EntryPoint;
    std::uint64_t virtualAddress = 0;  // used in Va mode
    std::int32_t startOffset = 0;      // used in Offset mode
    std::int32_t length = SignatureSampler::kAutoLength;
    bool autoLength = true;   // sample kAutoLength bytes and cut by CutAutoLength
    bool generalize = false;  // operands that change from build to build become wild
    // Every file sampled as far as it holds, not cut by a shorter file
    // before it, as samples to be split into families are.
    bool eachWhole = false;
};

struct SampleRunResult {
    int sampled = 0;
    int skipped = 0;
    int notPe = 0;
    int notInFile = 0;  // files that hold no byte at the virtual address
    int unreadable = 0;
    bool stopped = false;  // the run was stopped; the pattern was not built
};

struct SampledFile {
    const std::string& name;  // the entry's name, not its path
    SampleOutcome outcome;
    // In EntryPoint mode, the entry-point offset of a file whose PE headers were accepted.
    std::optional<std::int32_t> entryPointOffset;
    // How a sampled file's operands were generalised, when the run generalises.
    const OperandGeneralization* generalization = nullptr;
    // The bytes sampled from it.
    std::int32_t length = 0;
    // Those bytes, as read, for a file Sampled; they live until the observer returns.
    std::span<const std::uint8_t> bytes;
};

// Called for every file of a run, in turn.
using SampleFileObserver = std::function<void(const SampledFile& file)>;

// Asked before each file is read (once it is mapped), with its entry's name;
// false stops the run.
using SampleRunGate = std::function<bool(const std::string& name)>;

// What a file's generalisation leaves to say, or empty: a machine whose code
// is not decoded, or where decoding stopped short of the sample's end.
std::string GeneralizationNote(const SampledFile& file);

// One run over every entry of the folder that is not a folder, in the order
// the file system gives them; the pattern is left as the sampler's current
// text. Each file is started and finished in `progress` when given (the
// bytes sampled as its bytes), and the run stops before the next file once
// it is asked to there, or when the gate says so. A stopped run leaves the
// current text as it was.
SampleRunResult RunSampleFolder(SignatureSampler& sampler, const SampleRunRequest& request,
                                const SampleFileObserver& observer = {},
                                TaskProgress* progress = nullptr,
                                const SampleRunGate& beforeFile = {});
