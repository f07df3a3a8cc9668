/*
 * Finds which byte patterns of a store occur in a file without comparing every pattern at every
 * offset. The constructor picks a short run of fixed bytes, the atom, from each valid pattern and
 * files the pattern by that atom; patterns bound to the entry point go into lists of their own.
 * Match marks hits in a scratch array, first at the entry point and then in a pass over the file,
 * where an atom that turns up leads to a full comparison. BuildAtomTable has to run once all
 * patterns are added, since the search reads its table and not the build list.
 */
#include "scan/SignatureIndex.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "authoring/PEHeader.h"

namespace {

// Load32 reads exactly this many bytes, so the two must change together.
constexpr std::size_t kMaxAtom = 4;
constexpr int kFilterBits = 20;

bool IsFixed(const BytePattern& pattern, std::size_t i) {
    // A byte masked only in part, such as a single nibble, does not count as fixed and cannot be
    // in an atom.
    return pattern.mask[i] == 0xFF;
}

// Bytes that fill code and padding everywhere make poor atoms.
int AtomScore(const std::uint8_t* bytes, std::size_t length) {
    int score = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        const bool common = b == 0x00 || b == 0xFF || b == 0xCC || b == 0x90;
        // An uncommon byte earns 2, and the first appearance of any value earns 1 more. Thus 00 00
        // scores 1, while 8B 45 scores 6.
        score += common ? 0 : 2;
        if (std::find(bytes, bytes + i, b) == bytes + i) {
            ++score;
        }
    }
    return score;
}

// The longest run of fixed bytes (at most four), the rarest-looking one
// where several are as long.
void ChooseAtom(const BytePattern& pattern, std::uint32_t& offset, std::uint32_t& length) {
    offset = 0;
    length = 0;
    int bestScore = -1;
    for (std::size_t start = 0; start < pattern.Size(); ++start) {
        std::size_t run = 0;
        while (run < kMaxAtom && start + run < pattern.Size() && IsFixed(pattern, start + run)) {
            ++run;
        }
        if (run == 0 || run < length) {
            continue;
        }
        const int score = AtomScore(pattern.value.data() + start, run);
        if (run > length || score > bestScore) {
            offset = static_cast<std::uint32_t>(start);
            length = static_cast<std::uint32_t>(run);
            bestScore = score;
        }
    }
}

std::uint32_t Load32(const std::uint8_t* bytes) {
    std::uint32_t word;
    // The copy allows any alignment. Atoms of patterns and of files are both loaded here, so the
    // machine's byte order does not affect the comparison.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t AtomHash(std::uint32_t atom) {
    // Multiplying by an odd constant maps different atoms to different hashes and carries low bits
    // upward, which suits the filter's use of the top bits.
    return atom * 0x9E3779B1u;
}

bool TestBit(const std::vector<std::uint64_t>& bits, std::uint32_t index) {
    // The upper part picks the 64-bit word and the low six bits the place in it: index 70 is bit 6
    // of word 1.
    return (bits[index >> 6] >> (index & 63)) & 1;
}

void SetBit(std::vector<std::uint64_t>& bits, std::uint32_t index) {
    bits[index >> 6] |= std::uint64_t{1} << (index & 63);
}

}  // namespace

SignatureIndex::SignatureIndex(const SignatureStore& store) : twoByteAtoms_(1 << 16) {
    twoByteAtomBits_.assign((1 << 16) / 64, 0);
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record == nullptr) {
            continue;
        }
        const int recordIndex = static_cast<int>(records_.size());
        // Stored before parsing, so a record with a faulty pattern still takes up an index, while
        // a null record takes none. The indices Match returns refer to this numbering.
        records_.push_back(record);
        ParsedPattern parsed = ParseBytePattern(record->Signature());
        if (parsed.fault != PatternFault::None) {
            ++invalid_;
            continue;
        }
        Entry entry;
        entry.pattern = std::move(parsed.pattern);
        entry.record = recordIndex;
        ChooseAtom(entry.pattern, entry.atomOffset, entry.atomLength);
        const auto id = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(std::move(entry));
        // Taken from entries_ because parsed.pattern has been moved from. The reference holds only
        // until the next push_back.
        const BytePattern& pattern = entries_.back().pattern;
        if (record->epOnly == 0) {
            AddAnywhere(id);
        } else if (IsFixed(pattern, 0)) {
            entryPointByFirst_[pattern.value[0]].push_back(id);
        } else {
            entryPointOther_.push_back(id);
        }
    }
    BuildAtomTable();
}

void SignatureIndex::AddAnywhere(std::uint32_t id) {
    const Entry& entry = entries_[id];
    const std::uint8_t* atom = entry.pattern.value.data() + entry.atomOffset;
    switch (entry.atomLength) {
        case 0:
            noAtom_.push_back(id);
            break;
        case 1:
            oneByteAtoms_[atom[0]].push_back(id);
            break;
        case 2:
        case 3: {
            // Three-byte atoms share this table under their first two bytes, and the full
            // comparison checks the third. The bytes 4D 5A give key 0x5A4D, the same order
            // MatchAnywhere uses.
            const std::uint32_t key = atom[0] | static_cast<std::uint32_t>(atom[1]) << 8;
            twoByteAtoms_[key].push_back(id);
            SetBit(twoByteAtomBits_, key);
            break;
        }
        default:
            fourByteAtoms_.emplace_back(Load32(atom), id);
            break;
    }
}

void SignatureIndex::BuildAtomTable() {
    if (fourByteAtoms_.empty()) {
        return;
    }
    // Sorting brings equal atoms together so that each gets one slot and one contiguous range of
    // entries.
    std::stable_sort(fourByteAtoms_.begin(), fourByteAtoms_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t groups = 0;
    for (std::size_t i = 0; i < fourByteAtoms_.size(); ++i) {
        groups += i == 0 || fourByteAtoms_[i].first != fourByteAtoms_[i - 1].first;
    }
    // A power of two allows masking in place of division, and at least half the slots stay empty,
    // so probing always reaches an end. Three distinct atoms give 6, rounded up to 8 slots.
    fourByteSlots_.assign(std::bit_ceil(groups * 2), AtomSlot{});
    fourByteFilter_.assign((std::size_t{1} << kFilterBits) / 64, 0);
    const std::size_t slotMask = fourByteSlots_.size() - 1;
    for (std::size_t i = 0; i < fourByteAtoms_.size();) {
        const std::uint32_t atom = fourByteAtoms_[i].first;
        AtomSlot slot{atom, static_cast<std::uint32_t>(fourByteEntries_.size()), 0};
        for (; i < fourByteAtoms_.size() && fourByteAtoms_[i].first == atom; ++i) {
            fourByteEntries_.push_back(fourByteAtoms_[i].second);
            ++slot.count;
        }
        const std::uint32_t hash = AtomHash(atom);
        SetBit(fourByteFilter_, hash >> (32 - kFilterBits));
        std::size_t at = hash & slotMask;
        // A count of 0 marks a free slot. On a collision the next slot is tried, wrapping at the
        // end, and the search must follow the same path.
        while (fourByteSlots_[at].count != 0) {
            at = (at + 1) & slotMask;
        }
        fourByteSlots_[at] = slot;
    }
    fourByteAtoms_.clear();
    fourByteAtoms_.shrink_to_fit();
}

std::vector<int> SignatureIndex::Match(std::span<const std::uint8_t> file,
                                       std::optional<std::uint64_t> entryPoint,
                                       MatchScratch& scratch) const {
    std::vector<std::uint8_t>& seen = scratch.seen_;
    // Cleared for every file, since a mark left from an earlier one would be reported as a match.
    // Reusing the scratch vector can spare an allocation.
    seen.assign(entries_.size(), 0);
    if (entryPoint) {
        MatchEntryPoint(file, *entryPoint, seen);
    }
    MatchAnywhere(file, seen);
    std::vector<int> records;
    // Walking the entries in order returns the records in index order, however their hits were
    // found, and each at most once.
    for (std::size_t id = 0; id < entries_.size(); ++id) {
        if (seen[id] != 0) {
            records.push_back(entries_[id].record);
        }
    }
    return records;
}

void SignatureIndex::MatchEntryPoint(std::span<const std::uint8_t> file, std::uint64_t entryPoint,
                                     std::vector<std::uint8_t>& seen) const {
    // Also covers an empty file, and keeps the subtraction and the read of the first byte below
    // within bounds.
    if (entryPoint >= file.size()) {
        return;
    }
    const std::size_t room = file.size() - static_cast<std::size_t>(entryPoint);
    const std::uint8_t* at = file.data() + entryPoint;
    for (const EntryList* list : {&entryPointByFirst_[*at], &entryPointOther_}) {
        for (const std::uint32_t id : *list) {
            const BytePattern& pattern = entries_[id].pattern;
            if (pattern.Size() <= room && pattern.MatchesAt(at)) {
                seen[id] = 1;
            }
        }
    }
}

void SignatureIndex::TryAt(std::span<const std::uint8_t> file, std::size_t atomAt,
                           std::span<const std::uint32_t> entries,
                           std::vector<std::uint8_t>& seen) const {
    for (const std::uint32_t id : entries) {
        const Entry& entry = entries_[id];
        // One hit is enough for an entry. An atom nearer to the file's start than its offset in
        // the pattern would put the pattern before the file.
        if (seen[id] != 0 || atomAt < entry.atomOffset) {
            continue;
        }
        const std::size_t start = atomAt - entry.atomOffset;
        // The start lies inside the file, so the subtraction cannot wrap, and the size test must
        // come before MatchesAt reads the bytes.
        if (entry.pattern.Size() <= file.size() - start &&
            entry.pattern.MatchesAt(file.data() + start)) {
            seen[id] = 1;
        }
    }
}

void SignatureIndex::MatchAnywhere(std::span<const std::uint8_t> file,
                                   std::vector<std::uint8_t>& seen) const {
    const std::uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    const bool anyFour = !fourByteSlots_.empty();
    // Wraps to a huge value when there is no table; anyFour keeps it from being used then.
    const std::size_t slotMask = fourByteSlots_.size() - 1;
    for (std::size_t at = 0; at < size; ++at) {
        if (const EntryList& ones = oneByteAtoms_[bytes[at]]; !ones.empty()) {
            TryAt(file, at, ones, seen);
        }
        // The last byte can only begin a one-byte atom, which has just been tried.
        if (at + 1 >= size) {
            break;
        }
        const std::uint32_t pair = bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (TestBit(twoByteAtomBits_, pair)) {
            TryAt(file, at, twoByteAtoms_[pair], seen);
        }
        // Goes on instead of stopping, because one-byte and two-byte atoms can still occur in the
        // last three positions.
        if (!anyFour || at + kMaxAtom > size) {
            continue;
        }
        const std::uint32_t atom = Load32(bytes + at);
        const std::uint32_t hash = AtomHash(atom);
        // A clear bit proves the atom is not in the table and saves the probing; a set bit may
        // come from another atom, so the slot's atom is still compared.
        if (!TestBit(fourByteFilter_, hash >> (32 - kFilterBits))) {
            continue;
        }
        for (std::size_t slot = hash & slotMask; fourByteSlots_[slot].count != 0;
             slot = (slot + 1) & slotMask) {
            const AtomSlot& found = fourByteSlots_[slot];
            if (found.atom == atom) {
                TryAt(file, at, std::span(fourByteEntries_).subspan(found.first, found.count),
                      seen);
                break;
            }
        }
    }
    for (const std::uint32_t id : noAtom_) {
        const BytePattern& pattern = entries_[id].pattern;
        // Patterns without a fixed byte have nothing to look up, so they are tried at successive
        // offsets until the first hit or until too few bytes remain.
        for (std::size_t start = 0; seen[id] == 0 && pattern.Size() <= size - start; ++start) {
            if (pattern.MatchesAt(bytes + start)) {
                seen[id] = 1;
            }
        }
    }
}

std::optional<std::uint64_t> EntryPointOffset(std::span<const std::uint8_t> file) {
    CPEHeader header;
    // Without a usable header there is no offset, and Match then leaves out the patterns bound to
    // the entry point.
    if (!header.Attach(file.data(), file.size())) {
        return std::nullopt;
    }
    // The sampler takes the offset as a signed 32-bit number and skips a negative one.
    const std::uint32_t offset = header.GetEntryPointOffset();
    if (offset > static_cast<std::uint32_t>(INT32_MAX)) {
        return std::nullopt;
    }
    return offset;
}
