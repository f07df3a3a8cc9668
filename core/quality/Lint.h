#pragma once

#include <vector>

#include "quality/CodeModel.h"
#include "quality/LintFinding.h"
#include "quality/SignatureStrength.h"
#include "scan/FileScanner.h"
#include "scan/SignatureIndex.h"
#include "store/SignatureStore.h"
#include "tasks/TaskProgress.h"

struct LintReport {
    // By record (store order), then in the order the rules are listed.
    std::vector<LintFinding> findings;
    // What each record's signature is worth, by store place.
    std::vector<PatternStrength> strength;
    // Asked to stop part-way: the findings are not all there.
    bool stopped = false;
};

// The findings of every rule of LintRules that needs no files (all but
// clean-hits). Strength is priced by
// `model`, its figures up to `modelBitsUpTo` (enough to judge weakness at
// least). Each record is finished in `progress` when given, and the records
// left are passed over once it is asked to stop.
LintReport LintStore(const SignatureStore& store, const CodeModel& model,
                     double modelBitsUpTo = CodeModel::kBitsCap, TaskProgress* progress = nullptr);

// Adds a clean-hits error for every record of the index that matched a
// clean file, with the count and up to three of the files.
void AddCleanHits(LintReport& report, const SignatureIndex& index,
                  const std::vector<FileScan>& clean);
