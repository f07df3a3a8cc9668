/*
 * Samples the files directly inside one folder and merges them into a single pattern. The sampler
 * carries the state of the run: Begin resets it, each mapped file is merged into it, and
 * BuildPattern turns the result into text once the walk is over. Each file's outcome is counted
 * and shown to the observer before the next file is opened.
 */
#include "authoring/SampleFolderRun.h"

#include <algorithm>

#include "files/DirectoryWalker.h"
#include "files/MappedFile.h"

SampleRunResult RunSampleFolder(SignatureSampler& sampler, const SampleRunRequest& request,
                                const SampleFileObserver& observer, TaskProgress* progress,
                                const SampleRunGate& beforeFile) {
    const bool fromOffset = request.mode == SampleMode::Offset;
    sampler.Begin(fromOffset ? request.startOffset : 0,
                  request.autoLength ? SignatureSampler::kAutoLength : request.length,
                  request.generalize, request.eachWhole);
    SampleRunResult result;
    CDirectoryWalker walker;
    walker.SetPattern(request.folder + "/*.*");
    while (walker.Next()) {
        const DirectoryEntry& entry = walker.Current();
        if (entry.attributes & kFileAttributeDirectory) {
            continue;
        }
        if (progress != nullptr) {
            progress->Starting(entry.name);
        }
        CMappedFile file;
        const bool mapped = file.Open(request.folder + "/" + entry.name);
        if ((progress != nullptr && progress->Stopping()) ||
            (beforeFile && !beforeFile(entry.name))) {
            // Leaves before BuildPattern, so the sampler keeps its earlier text. The file just
            // opened is neither counted nor shown to the observer, and its progress is not
            // finished.
            result.stopped = true;
            return result;
        }
        std::optional<std::int32_t> entryPointOffset;
        // A file that cannot be mapped never reaches the sampler and counts as skipped.
        const SampleOutcome outcome =
            mapped ? sampler.SampleMapped(file, request.mode, request.virtualAddress,
                                          &entryPointOffset)
                   : SampleOutcome::Skipped;
        switch (outcome) {
            case SampleOutcome::Sampled:
                ++result.sampled;
                break;
            case SampleOutcome::Skipped:
                ++result.skipped;
                break;
            case SampleOutcome::NotPe:
                ++result.notPe;
                break;
            case SampleOutcome::NotInFile:
                ++result.notInFile;
                break;
            case SampleOutcome::Unreadable:
                ++result.unreadable;
                break;
        }
        if (observer) {
            // After a file that was not sampled, the sampler can still hold the generalisation or
            // bytes of an earlier one, so both are passed on only for a sampled file. They point
            // into the sampler, and the next file replaces them.
            const auto& generalization = sampler.LastGeneralization();
            const bool sampled = outcome == SampleOutcome::Sampled;
            observer(SampledFile{entry.name, outcome, entryPointOffset,
                                 sampled && generalization ? &*generalization : nullptr,
                                 sampler.Length(),
                                 sampled ? sampler.LastSample() : std::span<const std::uint8_t>{}});
        }
        if (progress != nullptr) {
            progress->Finished(outcome == SampleOutcome::Sampled
                                   ? static_cast<std::uint64_t>(std::max(sampler.Length(), 0))
                                   : 0);
        }
    }
    sampler.BuildPattern(request.autoLength);
    return result;
}

std::string GeneralizationNote(const SampledFile& file) {
    const OperandGeneralization* generalization = file.generalization;
    if (generalization == nullptr) {
        return "";
    }
    if (!generalization->supported) {
        return file.name + ": not generalised, only x86 and x86-64 code is decoded";
    }
    // With 32 bytes sampled and 20 decoded, the note names byte 20. The clamp keeps a negative
    // length from becoming a huge unsigned number.
    if (generalization->decoded < static_cast<std::size_t>(std::max(file.length, 0))) {
        return file.name + ": generalised up to byte " + std::to_string(generalization->decoded) +
               ", where an instruction does not decode";
    }
    return "";
}
