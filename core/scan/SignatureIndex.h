#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scan/AnywhereMatcher.h"
#include "store/SignatureStore.h"
#include "text/BytePattern.h"

// Per-thread working memory of SignatureIndex::Match.
class MatchScratch {
public:
    friend class SignatureIndex;

private:
    std::vector<std::uint8_t> seen_;
    AnywhereScratch anywhere_;
};

// The records of a store made ready to be looked for in files. An ep_only
// record matches a file when its bytes stand at the file's entry point; any
// other record when they stand anywhere in it. Every byte of a pattern,
// its wildcards included, must lie inside the file.
//
// ep_only records are compared only at the entry point, the others through
// an AnywhereMatcher.
class SignatureIndex {
public:
    explicit SignatureIndex(const SignatureStore& store);
    // The matcher points into the index's own patterns.
    SignatureIndex(const SignatureIndex&) = delete;
    SignatureIndex& operator=(const SignatureIndex&) = delete;

    // The store's records, in store order, by the index Match gives.
    const SignatureRecord& Record(int index) const { return *records_[index]; }
    int RecordCount() const { return static_cast<int>(records_.size()); }
    // Records whose signature text is not a valid pattern; they match nothing.
    int InvalidCount() const { return invalid_; }

    // The indexes (ascending) of the records that match the file.
    std::vector<int> Match(std::span<const std::uint8_t> file,
                           std::optional<std::uint64_t> entryPoint, MatchScratch& scratch) const;

private:
    struct Entry {
        BytePattern pattern;
        int record = 0;
    };
    using EntryList = std::vector<std::uint32_t>;

    void MatchEntryPoint(std::span<const std::uint8_t> file, std::uint64_t entryPoint,
                         std::vector<std::uint8_t>& seen) const;

    std::vector<const SignatureRecord*> records_;
    std::vector<Entry> entries_;
    int invalid_ = 0;

    // ep_only records by their first byte when it is fixed, and the others.
    std::array<EntryList, 256> entryPointByFirst_;
    EntryList entryPointOther_;

    // The other records, by their place in the matcher.
    EntryList anywhereEntries_;
    AnywhereMatcher anywhere_;
};
