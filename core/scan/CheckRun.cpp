#include "scan/CheckRun.h"

#include "scan/ScanTargets.h"

CheckResult RunCheck(const SignatureIndex& index, const CheckFolders& folders,
                     ScanProgress& progress) {
    CheckResult result;
    const std::vector<ScanTarget> sampleFiles = ExpandScanTargets({folders.samples}, true);
    const std::vector<ScanTarget> cleanFiles = folders.clean.empty()
                                                   ? std::vector<ScanTarget>{}
                                                   : ExpandScanTargets({folders.clean}, true);
    result.sampleFiles = sampleFiles.size();
    result.cleanFiles = cleanFiles.size();
    progress.SetTotal(sampleFiles.size() + cleanFiles.size());
    const std::vector<FileScan> samples = ScanFiles(sampleFiles, index, 0, &progress);
    const std::vector<FileScan> clean =
        progress.Stopping() ? std::vector<FileScan>{} : ScanFiles(cleanFiles, index, 0, &progress);
    result.samplesRead = samples.size();
    result.cleanRead = clean.size();
    result.stopped = progress.Stopping();
    for (const FileScan& scan : samples) {
        result.samplesIdentified += scan.records.empty() ? 0 : 1;
    }
    result.report = MakeHitReport(index, samples, clean, nullptr, {});
    return result;
}
