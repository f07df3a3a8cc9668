#include "scan/CheckRun.h"

CheckResult RunCheck(const SignatureIndex& index, const CheckFolders& folders,
                     ScanProgress& progress) {
    CheckResult result;
    result.sampleTargets = ExpandScanTargets({folders.samples}, true, &progress);
    if (!folders.clean.empty()) {
        result.cleanTargets = ExpandScanTargets({folders.clean}, true, &progress);
    }
    result.sampleFiles = result.sampleTargets.size();
    result.cleanFiles = result.cleanTargets.size();
    progress.SetTotal(result.sampleFiles + result.cleanFiles);
    result.samples = ScanFiles(result.sampleTargets, index, 0, &progress);
    result.cleanSkipped = progress.Stopping() && !result.cleanTargets.empty();
    if (!progress.Stopping()) {
        result.clean = ScanFiles(result.cleanTargets, index, 0, &progress);
    }
    result.samplesRead = result.samples.size();
    result.cleanRead = result.clean.size();
    result.stopped = progress.Stopping();
    for (const FileScan& scan : result.samples) {
        result.samplesIdentified += scan.records.empty() ? 0 : 1;
    }
    result.report = MakeHitReport(index, result.samples, result.clean, nullptr, {});
    return result;
}
