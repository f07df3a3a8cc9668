#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scan/AtomTable.h"
#include "store/SignatureStore.h"
#include "text/BytePattern.h"

// Per-thread working memory of SignatureIndex::Match.
class MatchScratch {
public:
    friend class SignatureIndex;

private:
    std::vector<std::uint8_t> seen_;
};

// The records of a store made ready to be looked for in files. An ep_only
// record matches a file when its bytes stand at the file's entry point; any
// other record when they stand anywhere in it. Every byte of a pattern,
// its wildcards included, must lie inside the file.
//
// Records are looked for through an "atom": the run of up to four fixed
// bytes of the pattern that is rarest in ordinary code, found by table and
// hash lookups at each position, the whole pattern compared only there.
class SignatureIndex {
public:
    explicit SignatureIndex(const SignatureStore& store);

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
        std::uint32_t atomOffset = 0;
        std::uint32_t atomLength = 0;
    };
    using EntryList = std::vector<std::uint32_t>;

    using AtomList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    void AddAnywhere(std::uint32_t entry, AtomList& twoByte, AtomList& fourByte);
    void MatchEntryPoint(std::span<const std::uint8_t> file, std::uint64_t entryPoint,
                         std::vector<std::uint8_t>& seen) const;
    void MatchAnywhere(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& seen) const;
    void TryAt(std::span<const std::uint8_t> file, std::size_t atomAt,
               std::span<const std::uint32_t> entries, std::vector<std::uint8_t>& seen) const;

    std::vector<const SignatureRecord*> records_;
    std::vector<Entry> entries_;
    int invalid_ = 0;

    // ep_only records by their first byte when it is fixed, and the others.
    std::array<EntryList, 256> entryPointByFirst_;
    EntryList entryPointOther_;

    // Records to look for anywhere, by the length of their atom: none, one
    // byte, two or three (by their first two), four.
    EntryList noAtom_;
    std::size_t longestAnywhere_ = 0;
    std::array<EntryList, 256> oneByteAtoms_;
    AtomTable twoByteAtoms_;
    AtomTable fourByteAtoms_;
};
