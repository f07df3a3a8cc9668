#pragma once

#include <string>
#include <vector>

#include "scan/FileScanner.h"
#include "scan/HitReport.h"
#include "scan/HitReportJson.h"
#include "scan/SignatureIndex.h"

// The folders a database is tried on: samples it should identify, clean
// files it must not (none when empty). Both are walked recursively.
struct CheckFolders {
    std::string samples;
    std::string clean;
};

struct CheckResult {
    std::vector<ScanTarget> sampleTargets;
    std::vector<ScanTarget> cleanTargets;
    std::vector<FileScan> samples;  // the samples read, in the targets' order
    std::vector<FileScan> clean;
    HitReport report;
    std::size_t sampleFiles = 0;  // listed in the samples folder
    std::size_t cleanFiles = 0;   // listed in the clean folder
    std::size_t samplesRead = 0;  // scanned before the end or a stop
    std::size_t cleanRead = 0;
    std::size_t samplesIdentified = 0;  // read samples some record matches
    bool stopped = false;
    // Stopped before the first clean file: the clean hits are not known.
    bool cleanSkipped = false;

    // The samples, then the clean files.
    std::vector<ScanTarget> AllTargets() const;
    // How much of the listed files the report covers.
    ReportExtent Extent() const;
};

// Lists the files of both folders into `result` (listing no more once
// `progress`, when given, is stopped).
void ListCheckFiles(const CheckFolders& folders, CheckResult& result,
                    const TaskProgress* progress = nullptr);

// Counts `result`'s samples and clean files, however they were scanned, and
// makes its report; with `baseline` (an older database's index) the report
// also lists the files that one identifies otherwise: as `baselineScans`
// tell (the scans of AllTargets by it, after a whole run) when given, else
// the files read, read again for it.
void TallyCheck(const SignatureIndex& index, CheckResult& result,
                const SignatureIndex* baseline = nullptr,
                const std::vector<FileScan>* baselineScans = nullptr);

// What `ruvo-sig test` and the Check window report: the samples, then the
// clean files, scanned on every core with `progress` counting them, then
// tallied (against `baseline` when given). Once the progress is stopped,
// the report covers the files read before.
CheckResult RunCheckReport(const SignatureIndex& index, const CheckFolders& folders,
                           TaskProgress& progress, const SignatureIndex* baseline = nullptr);
