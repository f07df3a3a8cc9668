#pragma once

#include <string>
#include <vector>

#include "scan/FileScanner.h"
#include "scan/SignatureIndex.h"

// What a database's records find among samples (files they should identify)
// and clean files (files they must not), and, against an older database,
// which files changed how they are identified.
struct HitReport {
    struct Tally {
        int samples = 0;
        int clean = 0;
    };
    struct Change {
        std::string path;
        std::vector<std::string> added;  // titles that identify the file now only
        std::vector<std::string> lost;   // titles that identified it before only
    };

    std::vector<Tally> tallies;             // per record of the index, in its order
    std::vector<int> hitNothing;            // records that hit no file at all
    std::vector<int> hitClean;              // records that hit a clean file
    std::vector<std::string> unidentified;  // samples no record matches
    std::vector<Change> changes;            // against the baseline, when there is one
    std::vector<FileScan> notRead;          // files that could not be read
};

// `samples` and `clean` are the scans of the two sets of files by `index`;
// `baseline` the scans of the same files, samples then clean, by
// `baselineIndex`, or null when there is no baseline.
HitReport MakeHitReport(const SignatureIndex& index, const std::vector<FileScan>& samples,
                        const std::vector<FileScan>& clean, const SignatureIndex* baselineIndex,
                        const std::vector<FileScan>& baseline);
