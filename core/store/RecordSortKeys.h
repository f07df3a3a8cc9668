#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "files/HugePageMemory.h"
#include "store/PointerArray.h"
#include "store/SignatureStore.h"

// The orders the store is ever kept in, in the order of the record list's
// columns.
enum class RecordSortKey { Number, EpOnly, Size, Title, Signature };

// One order: the name `ruvo-sig --sort` takes, the comparator the store keeps
// for finding and adding, and the key a fast sort makes once per record:
// a number, or a text compared case-folded.
struct RecordSortKeyEntry {
    RecordSortKey key;
    std::string_view name;
    PointerCompareFn compare;
    std::uint32_t (*numberKey)(const SignatureRecord& record);
    std::string_view (*textKey)(const SignatureRecord& record);
};

inline constexpr std::size_t kRecordSortKeyCount = 5;
const std::array<RecordSortKeyEntry, kRecordSortKeyCount>& RecordSortKeys();
const RecordSortKeyEntry& SortKeyEntry(RecordSortKey key);
std::optional<RecordSortKey> SortKeyNamed(std::string_view name);

// Sorts records in the order of a stable sort with the key's comparator (the
// order the C library's merge sort gives); each record gets its key once,
// and most comparisons never reach the records.
void SortRecords(SignatureRecord** records, std::size_t count, RecordSortKey key);

// Records in the order SortRecords gives them by signature, with what the
// sort learned of each, so that merging and comparing them later seldom
// reads a record: the first eight bytes of its signature, case-folded, as a
// number that orders as the texts do (equal numbers leave it to the texts),
// and its place among the records given.
struct SignatureOrder {
    LargeVector<SignatureRecord*> records;
    LargeVector<std::uint64_t> prefixes;
    LargeVector<std::uint32_t> places;
};
SignatureOrder OrderBySignature(SignatureRecord* const* records, std::size_t count);

// Keeps the store in the key's order from now on and sorts it.
void SortStore(SignatureStore& store, RecordSortKey key);
