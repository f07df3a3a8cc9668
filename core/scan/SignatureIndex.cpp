/*
 * Parses the signatures of a store once, then looks for them in one file after another. The
 * constructor files each valid pattern under the search it needs; Match runs both searches, marks
 * the hits in one byte per entry and turns the marks into record indexes. Entry ids count valid
 * patterns only, while record indexes count invalid ones too, so Entry::record leads from one to
 * the other.
 */
#include "scan/SignatureIndex.h"

#include "pe/SearchPlace.h"

namespace {

// A partly masked byte, such as one with mask 0xF0, does not count as fixed: it could not be filed
// under a single value.
bool IsFixed(const BytePattern& pattern, std::size_t i) {
    return pattern.mask[i] == 0xFF;
}

}  // namespace

SignatureIndex::SignatureIndex(const SignatureStore& store) {
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record == nullptr) {
            continue;
        }
        // Taken before parsing, so an invalid record keeps its index: if record 1 of 0, 1, 2 is
        // invalid, entries 0 and 1 stand for records 0 and 2.
        const int recordIndex = static_cast<int>(records_.size());
        records_.push_back(record);
        ParsedPattern parsed = ParseBytePattern(record->Signature());
        if (parsed.fault != PatternFault::None) {
            ++invalid_;
            continue;
        }
        Entry entry;
        entry.pattern = std::move(parsed.pattern);
        entry.record = recordIndex;
        const auto id = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(std::move(entry));
        const BytePattern& pattern = entries_.back().pattern;
        if (SearchPlaceOf(*record) == SearchPlace::Anywhere) {
            anywhereEntries_.push_back(id);
        } else if (IsFixed(pattern, 0)) {
            entryPointByFirst_[pattern.value[0]].push_back(id);
        } else {
            entryPointOther_.push_back(id);
        }
    }
    // Pointers are taken only now that entries_ has stopped growing; a later push_back could move
    // the patterns away from under the matcher.
    std::vector<const BytePattern*> anywhere;
    for (const std::uint32_t id : anywhereEntries_) {
        anywhere.push_back(&entries_[id].pattern);
    }
    anywhere_ = AnywhereMatcher(std::move(anywhere));
}

std::vector<int> SignatureIndex::Match(std::span<const std::uint8_t> file,
                                       std::optional<std::uint64_t> entryPoint,
                                       MatchScratch& scratch) const {
    std::vector<std::uint8_t>& seen = scratch.seen_;
    // The scratch is reused, so the marks of the file before must be cleared.
    seen.assign(entries_.size(), 0);
    if (entryPoint) {
        MatchEntryPoint(file, *entryPoint, seen);
    }
    anywhere_.Match(file, scratch.anywhere_);
    for (std::size_t i = 0; i < anywhereEntries_.size(); ++i) {
        seen[anywhereEntries_[i]] |= scratch.anywhere_.found[i];
    }
    std::vector<int> records;
    // Ids rise with record indexes, and a record has at most one entry, so the result is ascending
    // and free of repeats without sorting.
    for (std::size_t id = 0; id < entries_.size(); ++id) {
        if (seen[id] != 0) {
            records.push_back(entries_[id].record);
        }
    }
    return records;
}

void SignatureIndex::MatchEntryPoint(std::span<const std::uint8_t> file, std::uint64_t entryPoint,
                                     std::vector<std::uint8_t>& seen) const {
    // An entry point equal to the size is refused too, since the first byte there is read below;
    // this also covers an empty file.
    if (entryPoint >= file.size()) {
        return;
    }
    const std::size_t room = file.size() - static_cast<std::size_t>(entryPoint);
    const std::uint8_t* at = file.data() + entryPoint;
    for (const EntryList* list : {&entryPointByFirst_[*at], &entryPointOther_}) {
        for (const std::uint32_t id : *list) {
            const BytePattern& pattern = entries_[id].pattern;
            // The size is compared first, to keep MatchesAt inside the file: entry point 96 in a
            // file of 100 bytes leaves room for 4, so a pattern of 5 is skipped.
            if (pattern.Size() <= room && pattern.MatchesAt(at)) {
                seen[id] = 1;
            }
        }
    }
}
