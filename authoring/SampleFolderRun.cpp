/*
 * Drives a SignatureSampler over the files directly inside one folder: Begin once, SampleFile for
 * each entry that is not a directory, BuildPattern at the end. Each outcome is counted and then
 * passed to the observer, if there is one.
 */
#include "authoring/SampleFolderRun.h"

#include "files/DirectoryWalker.h"

SampleRunResult RunSampleFolder(SignatureSampler& sampler, const SampleRunRequest& request,
                                const SampleFileObserver& observer,
                                const SampleRunGate& beforeFile) {
    const bool fromOffset = request.mode == SampleMode::Offset;
    // The start offset counts in Offset mode only; the other modes begin with 0.
    sampler.Begin(fromOffset ? request.startOffset : 0,
                  request.autoLength ? SignatureSampler::kAutoLength : request.length);
    SampleRunResult result;
    CDirectoryWalker walker;
    walker.SetPattern(request.folder + "/*.*");
    while (walker.Next()) {
        const DirectoryEntry& entry = walker.Current();
        if (entry.attributes & kFileAttributeDirectory) {
            continue;
        }
        // The gate is asked before the file is sampled. A refusal returns the counts so far and
        // skips BuildPattern, so a stopped run builds no pattern from its partial samples.
        if (beforeFile && !beforeFile(entry.name)) {
            result.stopped = true;
            return result;
        }
        // Fresh for each file, so the observer cannot get an offset left over from the one before.
        std::optional<std::int32_t> entryPointOffset;
        const SampleOutcome outcome =
            sampler.SampleFile(request.folder + "/" + entry.name, request.mode,
                               request.virtualAddress, &entryPointOffset);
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
        }
        if (observer) {
            observer(SampledFile{entry.name, outcome, entryPointOffset});
        }
    }
    sampler.BuildPattern(request.autoLength);
    return result;
}
