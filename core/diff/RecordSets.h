#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/SignatureStore.h"

// Two databases record by record. A record is known by its signature text
// apart from letter case, as the store tells duplicates apart.

// Whether two signature texts are the same record's: -1, 0 or 1 as
// AnsiStricmp orders them.
int CompareSignatures(std::string_view first, std::string_view second);

// The key of a record's signature in maps: its text in capitals.
std::string SignatureKeyOf(const SignatureRecord& record);

// Whether a record says the same as another of the same signature: the same
// title line (its hint included) and ep_only. The comment is not compared: a
// database written out keeps it where reading it back does not take it.
bool SaysTheSame(const SignatureRecord& first, const SignatureRecord& second);

// A record on each side; null where the side has none.
struct RecordPair {
    const SignatureRecord* before = nullptr;
    const SignatureRecord* after = nullptr;
};

struct RecordSetComparison {
    std::vector<const SignatureRecord*> added;    // in the newer only, by signature
    std::vector<const SignatureRecord*> removed;  // in the older only, by signature
    // The same signature saying something else, by signature.
    std::vector<RecordPair> changed;
    // Of the records removed and added, those whose title line stands once
    // among the removed and once among the added: one record whose signature
    // changed, by title. They are listed as removed and added too.
    std::vector<RecordPair> resigned;

    bool Same() const { return added.empty() && removed.empty() && changed.empty(); }
};

// How `after` differs from `before`. Either store may be in any order.
RecordSetComparison CompareRecordSets(const SignatureStore& before, const SignatureStore& after);

// The store's records by signature, as the comparison walks them.
std::vector<const SignatureRecord*> RecordsBySignature(const SignatureStore& store);
