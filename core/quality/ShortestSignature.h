#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quality/CodeModel.h"
#include "scan/FileScanner.h"
#include "scan/ScanTargets.h"
#include "tasks/TaskProgress.h"

// A signature cut to the shortest beginning that is still its own.
struct ShortestSignature {
    // The shortest beginning of the signature (ending in a byte that is not
    // "??") that matches no clean file under the record's scan rule and
    // carries at least the bits asked for, by the model of real code; the
    // whole signature when none does.
    std::string signature;
    bool unique = false;  // no clean file matches `signature`
    double bits = 0;      // the bits the model gives `signature`
    int cleanHits = 0;    // the clean files `signature` matches
    // The clean files the beginning of each length (in bytes, from 1) matches.
    std::vector<int> cleanHitsByLength;
    std::vector<FileScan> unreadable;  // clean files that could not be read
    bool stopped = false;  // asked to stop before every clean file was read: nothing was cut
};

// Reads each clean file once: at its entry point for an ep_only record,
// anywhere for the others, it finds how long a beginning of the signature
// the file holds, which gives the clean hits of every length at once.
// A signature that is no valid pattern (wildcards only, say) stays whole,
// with no clean file read. Each clean file is started and finished in
// `progress` when given (the clean files added to its total), and the
// reading ends early once it is asked to stop.
ShortestSignature FindShortestSignature(std::string_view signature, bool epOnly,
                                        const std::vector<ScanTarget>& clean, int minimumBits,
                                        const CodeModel& model, TaskProgress* progress = nullptr);

// Why a cut is refused whenever a clean file could not be read: it was not
// checked against that file. One sentence with the count, no full stop.
std::string UnreadCleanText(std::size_t unreadable);

// What was chosen, in one sentence: the shortest clean beginning with its
// bits, or that none carries `minimumBits` and is clean, or that nothing
// was cut.
std::string ShortestOutcomeText(const ShortestSignature& found, int minimumBits);
