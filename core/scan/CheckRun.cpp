/*
 * Runs a database over a samples folder and a clean folder and fills one CheckResult in stages:
 * list the files, scan them, tally the scans. TallyCheck works from whatever scans the result
 * already holds, so it also serves scans made elsewhere, but the file counts must have been set by
 * ListCheckFiles first. A stop takes effect between the stages too, and what was scanned by then
 * is still tallied.
 */
#include "scan/CheckRun.h"

std::vector<ScanTarget> CheckResult::AllTargets() const {
    std::vector<ScanTarget> all = sampleTargets;
    all.insert(all.end(), cleanTargets.begin(), cleanTargets.end());
    return all;
}

ReportExtent CheckResult::Extent() const {
    return {!stopped, samplesRead + cleanRead, sampleFiles + cleanFiles};
}

void ListCheckFiles(const CheckFolders& folders, CheckResult& result,
                    const TaskProgress* progress) {
    result.sampleTargets = ExpandScanTargets({folders.samples}, true, progress);
    if (!folders.clean.empty()) {
        result.cleanTargets = ExpandScanTargets({folders.clean}, true, progress);
    }
    result.sampleFiles = result.sampleTargets.size();
    result.cleanFiles = result.cleanTargets.size();
}

void TallyCheck(const SignatureIndex& index, CheckResult& result, const SignatureIndex* baseline,
                const std::vector<FileScan>* baselineScans) {
    // These count scans, not successes: a file that could not be opened has a FileScan as well and
    // is counted as read.
    result.samplesRead = result.samples.size();
    result.cleanRead = result.clean.size();
    result.samplesIdentified = 0;
    for (const FileScan& scan : result.samples) {
        result.samplesIdentified += scan.records.empty() ? 0 : 1;
    }
    std::vector<FileScan> scanned;
    if (baseline != nullptr && baselineScans == nullptr) {
        // Only the files read: a stopped run's report pairs them with its own scans.
        std::vector<ScanTarget> read(
            result.sampleTargets.begin(),
            result.sampleTargets.begin() + static_cast<std::ptrdiff_t>(result.samples.size()));
        read.insert(read.end(), result.cleanTargets.begin(),
                    result.cleanTargets.begin() + static_cast<std::ptrdiff_t>(result.clean.size()));
        scanned = ScanFiles(read, *baseline);
    }
    // Without a baseline index the scans passed last are ignored and the report lists no changes.
    result.report = MakeHitReport(index, result.samples, result.clean, baseline,
                                  baselineScans != nullptr ? *baselineScans : scanned);
}

CheckResult RunCheckReport(const SignatureIndex& index, const CheckFolders& folders,
                           TaskProgress& progress, const SignatureIndex* baseline) {
    CheckResult result;
    ListCheckFiles(folders, result, &progress);
    // The total needs both lists, so it is set after the listing and before the first scan counts
    // a file.
    progress.SetTotal(result.sampleFiles + result.cleanFiles);
    result.samples = ScanFiles(result.sampleTargets, index, 0, &progress);
    // Taken before the clean scan, so a stop among the clean files sets `stopped` alone. An empty
    // clean list is not called skipped.
    result.cleanSkipped = progress.Stopping() && !result.cleanTargets.empty();
    if (!progress.Stopping()) {
        result.clean = ScanFiles(result.cleanTargets, index, 0, &progress);
    }
    result.stopped = progress.Stopping();
    TallyCheck(index, result, baseline);
    return result;
}
