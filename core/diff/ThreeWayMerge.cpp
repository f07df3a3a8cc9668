/*
 * Merges two edited stores against their common base, keyed by signature in capitals. The first
 * pass goes through our records and settles every signature we hold; the second takes up those
 * found in theirs alone. The result therefore has our records in file order, followed by what
 * theirs adds. Where both sides disagree, Merger keeps each surviving version with a mark in its
 * title and notes the pair as a conflict. SaysTheSame decides what counts as a change, so a
 * different comment alone is none.
 */
#include "diff/ThreeWayMerge.h"

#include <unordered_map>

#include "diff/RecordSets.h"
#include "store/RecordSortKeys.h"

namespace {

using RecordsByKey = std::unordered_map<std::string, const SignatureRecord*>;

// When two records share a key, emplace keeps the first, so the order of `records` decides which
// one Find returns.
RecordsByKey ByKey(const std::vector<const SignatureRecord*>& records) {
    RecordsByKey byKey;
    byKey.reserve(records.size());
    for (const SignatureRecord* record : records) {
        byKey.emplace(SignatureKeyOf(*record), record);
    }
    return byKey;
}

const SignatureRecord* Find(const RecordsByKey& records, const std::string& key) {
    const auto found = records.find(key);
    return found == records.end() ? nullptr : found->second;
}

// The store's records in the order its file held them.
std::vector<const SignatureRecord*> InFileOrder(const SignatureStore& store) {
    std::vector<SignatureRecord*> records;
    for (int i = 0; i < store.GetCount(); ++i) {
        if (SignatureRecord* record = store.GetAt(i)) {
            records.push_back(record);
        }
    }
    // Sorted by number because the store itself may be held in another order, and the merged
    // records follow this one.
    SortRecords(records.data(), records.size(), RecordSortKey::Number);
    return {records.begin(), records.end()};
}

class Merger {
public:
    explicit Merger(ThreeWayMergeResult& result) : result_(result) {}

    void Take(const SignatureRecord& record) {
        // A copy, so the result owns its records and marking a title leaves the stores untouched.
        result_.records.push_back(std::make_unique<SignatureRecord>(record));
    }

    void TakeMarked(const SignatureRecord& record, std::string_view mark) {
        auto marked = std::make_unique<SignatureRecord>(record);
        marked->SetTitle(std::string(mark) + std::string(record.Title()));
        result_.records.push_back(std::move(marked));
    }

    // A null side is one that removed the record. It is noted as null, and the version that is
    // left gets a mark saying who removed it. With both present, ours goes in just before theirs.
    void Conflict(const SignatureRecord* ours, const SignatureRecord* theirs) {
        result_.conflicts.push_back({ours, theirs});
        if (ours != nullptr) {
            TakeMarked(*ours, theirs != nullptr ? "[CONFLICT ours] "
                                                : "[CONFLICT ours, removed by theirs] ");
        }
        if (theirs != nullptr) {
            TakeMarked(*theirs, ours != nullptr ? "[CONFLICT theirs] "
                                                : "[CONFLICT theirs, removed by ours] ");
        }
    }

private:
    ThreeWayMergeResult& result_;
};

}  // namespace

ThreeWayMergeResult MergeThreeWays(const SignatureStore& base, const SignatureStore& ours,
                                   const SignatureStore& theirs) {
    const std::vector<const SignatureRecord*> ourRecords = InFileOrder(ours);
    const std::vector<const SignatureRecord*> theirRecords = InFileOrder(theirs);
    const RecordsByKey baseByKey = ByKey(RecordsBySignature(base));
    const RecordsByKey oursByKey = ByKey(ourRecords);
    const RecordsByKey theirsByKey = ByKey(theirRecords);
    ThreeWayMergeResult result;
    Merger merger(result);
    for (const SignatureRecord* mine : ourRecords) {
        const std::string key = SignatureKeyOf(*mine);
        const SignatureRecord* was = Find(baseByKey, key);
        const SignatureRecord* other = Find(theirsByKey, key);
        if (was == nullptr) {
            // Added here, and maybe there too.
            if (other == nullptr || SaysTheSame(*mine, *other)) {
                merger.Take(*mine);
            } else {
                merger.Conflict(mine, other);
            }
        } else if (other == nullptr) {
            // Removed there: gone, unless it changed here.
            if (!SaysTheSame(*mine, *was)) {
                merger.Conflict(mine, nullptr);
            }
        } else if (SaysTheSame(*mine, *was)) {
            // Unchanged here, so theirs stands, changed or not. The copy brings their comment and
            // letter case along.
            merger.Take(*other);
        } else if (SaysTheSame(*other, *was) || SaysTheSame(*mine, *other)) {
            // Either we alone changed it, or both made the same change. With title "A" in the base
            // and "B" here, "A" or "B" there gives "B", while "C" there is a conflict.
            merger.Take(*mine);
        } else {
            merger.Conflict(mine, other);
        }
    }
    for (const SignatureRecord* theirsOnly : theirRecords) {
        const std::string key = SignatureKeyOf(*theirsOnly);
        // The first pass has settled this signature already; going on would add it a second time.
        if (Find(oursByKey, key) != nullptr) {
            continue;
        }
        const SignatureRecord* was = Find(baseByKey, key);
        // New in theirs. A record that was in the base and is unchanged there matches neither
        // branch: our removal stands and nothing is added.
        if (was == nullptr) {
            merger.Take(*theirsOnly);
        } else if (!SaysTheSame(*theirsOnly, *was)) {
            // Removed here, changed there.
            merger.Conflict(nullptr, theirsOnly);
        }
    }
    return result;
}
