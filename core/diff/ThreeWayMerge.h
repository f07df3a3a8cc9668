#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/SignatureStore.h"

// A record both sides changed apart, or one side changed and the other removed.
struct MergeConflict {
    // Null for the side that removed the record.
    const SignatureRecord* ours = nullptr;
    const SignatureRecord* theirs = nullptr;
};

struct ThreeWayMergeResult {
    // In ours' order (its records' numbers), then the records new in theirs
    // in theirs' order. A conflict gives each side's version that stands,
    // its title line marked: "[CONFLICT ours] ", "[CONFLICT theirs] ", or
    // "[CONFLICT ours, removed by theirs] " and the other way round.
    std::vector<std::unique_ptr<SignatureRecord>> records;
    std::vector<MergeConflict> conflicts;
};

// Merges two descendants of `base` record by record (a record known by its
// signature apart from letter case): what either side added, removed or
// changed is taken; the same record changed apart on both sides, or changed
// on one and removed on the other, is a conflict.
ThreeWayMergeResult MergeThreeWays(const SignatureStore& base, const SignatureStore& ours,
                                   const SignatureStore& theirs);
