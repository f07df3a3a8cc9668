#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "authoring/SplitProposal.h"
#include "quality/CodeModel.h"
#include "scan/ScanTargets.h"
#include "tasks/TaskProgress.h"

// A family's record as a split proposes it, cut and weighed.
struct MeasuredGroup {
    std::vector<std::string> files;
    // Cut by Shortest when there were clean files; empty when the files
    // share no byte, so the family gives no record.
    std::string signature;
    int bits = 0;                  // what the signature is worth, rounded down
    bool weak = false;             // fewer bits than a record wants
    std::optional<int> cleanHits;  // the clean files it matches, when there were some
    // The other families' samples that begin with it: files it would
    // identify as this family too.
    int otherFamilies = 0;
};

struct MeasuredSplit {
    std::vector<MeasuredGroup> groups;
    // Clean files that could not be read: the cuts were not checked against them.
    std::size_t unreadableClean = 0;
    // Asked to stop before every group was measured: the groups are not all here.
    bool stopped = false;
};

// Each group's pattern cut to its shortest beginning no clean file holds
// that carries the bits a record wants (whole when `clean` is empty),
// weighed by the model and the uniform count, whichever is less, and tried
// on the samples of the other groups. The clean files read go through
// `progress`; once it is asked to stop the groups left are not measured.
MeasuredSplit MeasureSplit(const std::vector<SplitSample>& samples,
                           const std::vector<ProposedGroup>& groups, bool epOnly,
                           const std::vector<ScanTarget>& clean, const CodeModel& model,
                           TaskProgress* progress = nullptr);

// One sentence on the split: how many files in how many families, what the
// records were cut against, and how many are weak or reach other families.
std::string SplitSummaryText(std::size_t files, const MeasuredSplit& split, std::size_t cleanFiles);
