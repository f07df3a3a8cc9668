#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pe/SearchPlace.h"
#include "text/BytePattern.h"

// A record as the shadowing check sees it; no pattern for a malformed one.
struct ShadowRecord {
    const BytePattern* pattern = nullptr;
    SearchPlace place = SearchPlace::Anywhere;
};

// `shadowing` matches every file that `shadowed` matches (places among the
// records given).
struct ShadowedPair {
    int shadowing = 0;
    int shadowed = 0;
    bool operator==(const ShadowedPair&) const = default;
};

// Whether `a` matches every file `b` matches: every bit `a` fixes, `b`
// fixes alike, at the same place when both are ep_only and at some place
// inside `b` when `a` is matched anywhere. An ep_only `a` never shadows a
// `b` matched anywhere.
bool Shadows(const ShadowRecord& a, const ShadowRecord& b);

// The pairs of different records where one shadows the other, ordered by
// the shadowed record and then the shadowing one, at most `keepPerRecord`
// for each shadowed record (a database of many alike records would
// otherwise give pairs by the billion); `totals`, when given, gets how many
// records shadow each. Records are indexed by a pair of fixed bytes (or
// one), so that only records sharing bytes with a record are compared with it.
std::vector<ShadowedPair> FindShadowed(std::span<const ShadowRecord> records,
                                       std::size_t keepPerRecord = SIZE_MAX,
                                       std::vector<int>* totals = nullptr);
