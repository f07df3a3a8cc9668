/*
 * Compares two stores by walking both in signature order, like the merge step of a merge sort.
 * RecordsBySignature supplies the order and CompareSignatures decides which side advances, so the
 * two must order signatures alike. Signatures found on one side become removed or added, and those
 * on both sides are changed when SaysTheSame fails. Resigned then looks through the finished
 * removed and added lists for titles that moved to another signature. The results point to the
 * stores' own records, so both stores must outlive them.
 */
#include "diff/RecordSets.h"

#include <algorithm>
#include <unordered_map>

#include "store/RecordComparators.h"
#include "store/RecordSortKeys.h"
#include "text/AnsiText.h"

// A text that is the beginning of the other comes first: "4d 5a" against "4D 5A 90" agrees over 5
// characters, then gives -1 by length. Characters are compared unsigned, so those above 0x7F sort
// after ASCII.
int CompareSignatures(std::string_view first, std::string_view second) {
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(AnsiToLower(first[i]));
        const auto b = static_cast<unsigned char>(AnsiToLower(second[i]));
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return first.size() == second.size() ? 0 : first.size() < second.size() ? -1 : 1;
}

std::string SignatureKeyOf(const SignatureRecord& record) {
    std::string key(record.Signature());
    AnsiMakeUpper(key);
    return key;
}

bool SaysTheSame(const SignatureRecord& first, const SignatureRecord& second) {
    return first.Title() == second.Title() && first.epOnly == second.epOnly;
}

std::vector<const SignatureRecord*> RecordsBySignature(const SignatureStore& store) {
    std::vector<SignatureRecord*> records;
    records.reserve(static_cast<std::size_t>(store.GetCount()));
    for (int i = 0; i < store.GetCount(); ++i) {
        if (SignatureRecord* record = store.GetAt(i)) {
            records.push_back(record);
        }
    }
    // A store read from a file is in this order already.
    if (store.GetCompare() != CompareBySignature) {
        // CompareRecordSets depends on this order: without it, a signature held by both stores
        // could be passed on one side and end up as both removed and added.
        SortRecords(records.data(), records.size(), RecordSortKey::Signature);
    }
    return {records.begin(), records.end()};
}

namespace {

// Pairs the removed and added records whose title stands once on each side.
std::vector<RecordPair> Resigned(const std::vector<const SignatureRecord*>& removed,
                                 const std::vector<const SignatureRecord*>& added) {
    // `record` is the last one seen with the title, which is the sole one when `count` is 1, the
    // one case in which it is used.
    struct Seen {
        int count = 0;
        const SignatureRecord* record = nullptr;
    };
    // The keys are views of the records' titles, so the titles must not change while the maps are
    // in use.
    std::unordered_map<std::string_view, Seen> removedByTitle;
    for (const SignatureRecord* record : removed) {
        Seen& seen = removedByTitle[record->Title()];
        ++seen.count;
        seen.record = record;
    }
    std::unordered_map<std::string_view, Seen> addedByTitle;
    for (const SignatureRecord* record : added) {
        Seen& seen = addedByTitle[record->Title()];
        ++seen.count;
        seen.record = record;
    }
    std::vector<RecordPair> pairs;
    for (const SignatureRecord* record : added) {
        const auto before = removedByTitle.find(record->Title());
        // A title removed twice and added once makes no pair, as nothing tells which of the two
        // became the new record.
        if (before != removedByTitle.end() && before->second.count == 1 &&
            addedByTitle[record->Title()].count == 1) {
            pairs.push_back({before->second.record, record});
        }
    }
    // The pairs were gathered in the added records' signature order. Each title occurs once here,
    // so sorting by title leaves no ties.
    std::sort(pairs.begin(), pairs.end(), [](const RecordPair& a, const RecordPair& b) {
        return a.after->Title() < b.after->Title();
    });
    return pairs;
}

}  // namespace

RecordSetComparison CompareRecordSets(const SignatureStore& before, const SignatureStore& after) {
    const std::vector<const SignatureRecord*> older = RecordsBySignature(before);
    const std::vector<const SignatureRecord*> newer = RecordsBySignature(after);
    RecordSetComparison comparison;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < older.size() || j < newer.size()) {
        // A side that has run out lets the other go on alone. With A, B before and B, C after, A
        // is removed, B is met on both sides and C is added once the older list has ended.
        const int order = i == older.size() ? 1
                          : j == newer.size()
                              ? -1
                              : CompareSignatures(older[i]->Signature(), newer[j]->Signature());
        if (order < 0) {
            comparison.removed.push_back(older[i++]);
        } else if (order > 0) {
            comparison.added.push_back(newer[j++]);
        } else {
            if (!SaysTheSame(*older[i], *newer[j])) {
                comparison.changed.push_back({older[i], newer[j]});
            }
            ++i;
            ++j;
        }
    }
    comparison.resigned = Resigned(comparison.removed, comparison.added);
    return comparison;
}
