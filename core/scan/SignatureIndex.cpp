#include "scan/SignatureIndex.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>


namespace {

constexpr std::size_t kMaxAtom = 4;

bool IsFixed(const BytePattern& pattern, std::size_t i) {
    return pattern.mask[i] == 0xFF;
}

// Bytes that fill code and padding everywhere make poor atoms.
int AtomScore(const std::uint8_t* bytes, std::size_t length) {
    int score = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        const bool common = b == 0x00 || b == 0xFF || b == 0xCC || b == 0x90;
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
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t Load16(const std::uint8_t* bytes) {
    return bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8;
}

}  // namespace

SignatureIndex::SignatureIndex(const SignatureStore& store) {
    AtomList twoByte;
    AtomList fourByte;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record == nullptr) {
            continue;
        }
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
        ChooseAtom(entry.pattern, entry.atomOffset, entry.atomLength);
        const auto id = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(std::move(entry));
        const BytePattern& pattern = entries_.back().pattern;
        if (record->epOnly == 0) {
            AddAnywhere(id, twoByte, fourByte);
        } else if (IsFixed(pattern, 0)) {
            entryPointByFirst_[pattern.value[0]].push_back(id);
        } else {
            entryPointOther_.push_back(id);
        }
    }
    twoByteAtoms_.Build(std::move(twoByte));
    fourByteAtoms_.Build(std::move(fourByte));
}

void SignatureIndex::AddAnywhere(std::uint32_t id, AtomList& twoByte, AtomList& fourByte) {
    const Entry& entry = entries_[id];
    longestAnywhere_ = std::max(longestAnywhere_, entry.pattern.Size());
    const std::uint8_t* atom = entry.pattern.value.data() + entry.atomOffset;
    switch (entry.atomLength) {
        case 0:
            noAtom_.push_back(id);
            break;
        case 1:
            oneByteAtoms_[atom[0]].push_back(id);
            break;
        case 2:
        case 3:
            twoByte.emplace_back(Load16(atom), id);
            break;
        default:
            fourByte.emplace_back(Load32(atom), id);
            break;
    }
}

std::vector<int> SignatureIndex::Match(std::span<const std::uint8_t> file,
                                       std::optional<std::uint64_t> entryPoint,
                                       MatchScratch& scratch) const {
    std::vector<std::uint8_t>& seen = scratch.seen_;
    seen.assign(entries_.size(), 0);
    if (entryPoint) {
        MatchEntryPoint(file, *entryPoint, seen);
    }
    MatchAnywhere(file, seen);
    std::vector<int> records;
    for (std::size_t id = 0; id < entries_.size(); ++id) {
        if (seen[id] != 0) {
            records.push_back(entries_[id].record);
        }
    }
    return records;
}

void SignatureIndex::MatchEntryPoint(std::span<const std::uint8_t> file, std::uint64_t entryPoint,
                                     std::vector<std::uint8_t>& seen) const {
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
        if (seen[id] != 0 || atomAt < entry.atomOffset) {
            continue;
        }
        const std::size_t start = atomAt - entry.atomOffset;
        if (entry.pattern.Size() <= file.size() - start &&
            entry.pattern.MatchesAt(file.data() + start)) {
            seen[id] = 1;
        }
    }
}

void SignatureIndex::MatchAnywhere(std::span<const std::uint8_t> file,
                                   std::vector<std::uint8_t>& seen) const {
    if (longestAnywhere_ == 0) {
        return;
    }
    const std::uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    const bool anyTwo = !twoByteAtoms_.Empty();
    const bool anyFour = !fourByteAtoms_.Empty();
    // Inside a run of one byte value, every pattern start whose bytes all lie
    // in the run sees the same bytes: once one position has its whole reach
    // (a longest pattern before and after it) in the run, the positions up to
    // that reach from the run's end give nothing new. Zero-filled sections
    // and sparse files are mostly such runs.
    const std::size_t reach = longestAnywhere_;
    std::size_t runStart = 0;
    std::size_t runEnd = 0;  // where the current run ends, once looked for
    for (std::size_t at = 0; at < size; ++at) {
        if (at > 0 && bytes[at] != bytes[at - 1]) {
            runStart = at;
            runEnd = 0;
        }
        if (!noAtom_.empty()) {
            TryAt(file, at, noAtom_, seen);
        }
        if (const EntryList& ones = oneByteAtoms_[bytes[at]]; !ones.empty()) {
            TryAt(file, at, ones, seen);
        }
        if (anyTwo && at + 2 <= size) {
            const std::uint32_t pair = Load16(bytes + at);
            TryAt(file, at, twoByteAtoms_.Find(pair, AtomTable::Hash(pair)), seen);
        }
        if (anyFour && at + kMaxAtom <= size) {
            const std::uint32_t atom = Load32(bytes + at);
            TryAt(file, at, fourByteAtoms_.Find(atom, AtomTable::Hash(atom)), seen);
        }
        if (at - runStart >= reach) {
            if (runEnd == 0) {
                runEnd = at + 1;
                while (runEnd < size && bytes[runEnd] == bytes[at]) {
                    ++runEnd;
                }
            }
            if (runEnd - at > 2 * reach) {
                at = runEnd - reach - 1;
            }
        }
    }
}
