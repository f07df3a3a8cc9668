#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "authoring/SplitProposal.h"
#include "quality/CodeModel.h"
#include "scan/ScanTargets.h"

// A family's record as a split proposes it, cut and weighed.
struct MeasuredGroup {
    std::vector<std::string> files;
    // Cut by Shortest when there were clean files; empty when the files
    // share no byte, so the family gives no record.
    std::string signature;
    int bits = 0;                  // what the signature is worth, rounded down
    std::optional<int> cleanHits;  // the clean files it matches, when there were some
};

struct MeasuredSplit {
    std::vector<MeasuredGroup> groups;
    std::size_t unreadableClean = 0;  // clean files that could not be read
};

// Each group's pattern cut to its shortest beginning no clean file holds
// that carries the bits a record wants (whole when `clean` is empty), and
// its worth by the model and the uniform count, whichever is less.
MeasuredSplit MeasureSplit(const std::vector<ProposedGroup>& groups, bool epOnly,
                           const std::vector<ScanTarget>& clean, const CodeModel& model);

// One sentence on the split: how many files in how many families, and what
// the records were cut against.
std::string SplitSummaryText(std::size_t files, const MeasuredSplit& split, std::size_t cleanFiles);
