#include "quality/Shadowing.h"

#include <algorithm>
#include <cstdint>

#include "files/HugePageMemory.h"
#include "tasks/SharedWork.h"

namespace {

// Each bit `a` fixes must be fixed in `b` with the same value: "4?" lies inside "4A", but "4A"
// does not lie inside "4?". The value test expects the bits of `a.value` outside its mask to be
// zero.
bool InsideAt(const BytePattern& a, const BytePattern& b, std::size_t offset) {
    // Subtracting after the first test keeps the bound from overflowing, as offset + a.Size()
    // could.
    if (offset > b.Size() || b.Size() - offset < a.Size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Size(); ++i) {
        const std::uint8_t mask = a.mask[i];
        if ((b.mask[offset + i] & mask) != mask || (b.value[offset + i] & mask) != a.value[i]) {
            return false;
        }
    }
    return true;
}

// False past the end, so callers may ask about i + 1 without a bound of their own.
bool Fixed(const BytePattern& pattern, std::size_t i) {
    return i < pattern.Size() && pattern.mask[i] == 0xFF;
}

constexpr std::uint32_t kByteKeys = 0x10000;
// Bits of the set of (pair key, byte after it) that the records under pair
// keys have, with kAnyNext standing for a byte not fixed or none.
constexpr int kNextBitsShift = 20;
constexpr unsigned kAnyNext = 256;

std::size_t NextBit(std::uint32_t key, unsigned next) {
    return static_cast<std::size_t>(((std::uint64_t{key} * 257 + next) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - kNextBitsShift));
}

// Where a record is looked for inside others: the pair of fixed bytes it
// has that the fewest records have (`pairCounts`), else its first fixed
// byte; none when it fixes no whole byte.
struct Key {
    bool found = false;
    std::uint32_t key = 0;
    std::size_t offset = 0;
};

// The first byte goes in the low half: 4D 5A gives 0x5A4D. Byte i + 1 must exist.
std::uint32_t PairAt(const BytePattern& pattern, std::size_t i) {
    return pattern.value[i] | std::uint32_t{pattern.value[i + 1]} << 8;
}

// Any fixed bytes of a record could serve as its key, since a pattern that contains it must fix
// the same bytes; the rarest pair gives short candidate lists. On a tie the earliest pair stays.
Key KeyOf(const BytePattern& pattern, const LargeVector<std::uint32_t>& pairCounts) {
    Key best;
    for (std::size_t i = 0; i + 1 < pattern.Size(); ++i) {
        if (Fixed(pattern, i) && Fixed(pattern, i + 1) &&
            (!best.found || pairCounts[PairAt(pattern, i)] < pairCounts[best.key])) {
            best = {true, PairAt(pattern, i), i};
        }
    }
    if (best.found) {
        return best;
    }
    for (std::size_t i = 0; i < pattern.Size(); ++i) {
        if (Fixed(pattern, i)) {
            return {true, kByteKeys + pattern.value[i], i};
        }
    }
    return {};
}

}  // namespace

bool Shadows(const ShadowRecord& a, const ShadowRecord& b) {
    if (a.pattern == nullptr || b.pattern == nullptr) {
        return false;
    }
    // At the entry point, `a` holds wherever `b` does only when `b` is looked for there too and
    // `a` is the start of it; anywhere, when it stands anywhere inside `b`.
    if (a.place == SearchPlace::EntryPoint) {
        return b.place == SearchPlace::EntryPoint && InsideAt(*a.pattern, *b.pattern, 0);
    }
    // Adding to the offset, rather than subtracting the sizes, ends the loop at once when `a` is
    // longer than `b`; an unsigned difference would wrap.
    for (std::size_t offset = 0; offset + a.pattern->Size() <= b.pattern->Size(); ++offset) {
        if (InsideAt(*a.pattern, *b.pattern, offset)) {
            return true;
        }
    }
    return false;
}

namespace {

// A record under its key, with what rules most candidates out without
// reading the record: its size, whether it is ep_only, and the two bytes
// after its key (value and mask, the first in the low byte).
struct Keyed {
    std::uint32_t key = 0;
    int record = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
    bool epOnly = false;
    std::uint16_t nextValue = 0;
    std::uint16_t nextMask = 0;
};

// The value and mask of the two bytes from `at` (none past the end).
std::pair<std::uint16_t, std::uint16_t> TwoBytes(const BytePattern& pattern, std::size_t at) {
    // Bytes past the end leave mask 0: in the shorter record they demand nothing, and in the
    // containing one they cannot meet a demand.
    std::uint16_t value = 0;
    std::uint16_t mask = 0;
    for (std::size_t i = 0; i < 2 && at + i < pattern.Size(); ++i) {
        value |= static_cast<std::uint16_t>(pattern.value[at + i] << (8 * i));
        mask |= static_cast<std::uint16_t>(pattern.mask[at + i] << (8 * i));
    }
    return {value, mask};
}

}  // namespace

std::vector<ShadowedPair> FindShadowed(std::span<const ShadowRecord> records,
                                       std::size_t keepPerRecord, std::vector<int>* totals) {
    if (totals != nullptr) {
        totals->assign(records.size(), 0);
    }
    // The pairs are counted on every core, each thread over its own share
    // of the records into counts of its own, which are then added up.
    const unsigned parts = ThreadsFor(records.size() / 4096);
    const std::size_t share = (records.size() + parts - 1) / parts;
    std::vector<LargeVector<std::uint32_t>> partCounts(parts);
    ForEachShared(parts, 1, parts, [&](std::size_t part) {
        LargeVector<std::uint32_t>& counts = partCounts[part];
        counts.assign(kByteKeys, 0);
        for (std::size_t r = part * share; r < std::min(records.size(), (part + 1) * share); ++r) {
            const BytePattern* pattern = records[r].pattern;
            for (std::size_t i = 0; pattern != nullptr && i + 1 < pattern->Size(); ++i) {
                if (Fixed(*pattern, i) && Fixed(*pattern, i + 1)) {
                    ++counts[PairAt(*pattern, i)];
                }
            }
        }
    });
    LargeVector<std::uint32_t> pairCounts(kByteKeys, 0);
    constexpr std::size_t kPairsABlock = 4096;
    ForEachShared(kByteKeys / kPairsABlock, 1, parts, [&](std::size_t block) {
        for (const LargeVector<std::uint32_t>& counts : partCounts) {
            for (std::size_t pair = block * kPairsABlock; pair < (block + 1) * kPairsABlock;
                 ++pair) {
                pairCounts[pair] += counts[pair];
            }
        }
    });
    partCounts.clear();
    LargeVector<Key> keys(records.size());
    ForEachShared(records.size(), 1024, 0, [&](std::size_t i) {
        if (records[i].pattern != nullptr) {
            keys[i] = KeyOf(*records[i].pattern, pairCounts);
        }
    });
    // The records of key k are byKey[starts[k] .. starts[k + 1]), in
    // record order: counted by key, then put in place.
    LargeVector<std::uint32_t> starts(kByteKeys + 256 + 1, 0);
    std::vector<int> keyless;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].pattern == nullptr) {
            continue;
        }
        if (keys[i].found) {
            ++starts[keys[i].key + 1];
        } else {
            keyless.push_back(static_cast<int>(i));
        }
    }
    for (std::size_t k = 1; k < starts.size(); ++k) {
        starts[k] += starts[k - 1];
    }
    LargeVector<Keyed> byKey(starts.back());
    {
        LargeVector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Key& key = keys[i];
            if (records[i].pattern == nullptr || !key.found) {
                continue;
            }
            const BytePattern& pattern = *records[i].pattern;
            const auto [value, mask] = TwoBytes(pattern, key.offset + 2);
            byKey[next[key.key]++] = {key.key,
                                      static_cast<int>(i),
                                      key.offset,
                                      pattern.Size(),
                                      records[i].place == SearchPlace::EntryPoint,
                                      value,
                                      mask};
        }
    }
    // The byte keys some record has, and for the pair keys also the byte
    // after them (NextBit), in bits that stay in cache: most places of
    // another record are passed over without reading any record's entry.
    std::vector<std::uint64_t> usedBytes(256 / 64, 0);
    std::vector<std::uint64_t> nextSeen(std::size_t{1} << (kNextBitsShift - 6), 0);
    const auto set = [](std::vector<std::uint64_t>& bits, std::size_t bit) {
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    };
    for (const Keyed& entry : byKey) {
        if (entry.key >= kByteKeys) {
            set(usedBytes, entry.key - kByteKeys);
        } else {
            const bool fixedNext = (entry.nextMask & 0xFF) == 0xFF;
            set(nextSeen, NextBit(entry.key, fixedNext ? entry.nextValue & 0xFFu : kAnyNext));
        }
    }
    const auto has = [](const std::vector<std::uint64_t>& bits, std::size_t bit) {
        return (bits[bit / 64] >> (bit % 64) & 1) != 0;
    };
    // Whether a record under pair `key` may stand where `pattern` has that
    // pair before `next`: one whose byte there is fixed needs the same byte
    // fixed in `pattern`; any other, nothing.
    const auto mayFollow = [&](std::uint32_t key, const BytePattern& pattern, std::size_t next) {
        return has(nextSeen, NextBit(key, kAnyNext)) ||
               (Fixed(pattern, next) && has(nextSeen, NextBit(key, pattern.value[next])));
    };

    // Records are taken in chunks on every core; each chunk's pairs are kept
    // apart and joined in order.
    constexpr std::size_t kChunk = 512;
    std::vector<std::vector<ShadowedPair>> chunks((records.size() + kChunk - 1) / kChunk);
    ForEachShared(chunks.size(), 1, 0, [&](std::size_t chunk) {
        std::vector<ShadowedPair>& chunkPairs = chunks[chunk];
        std::vector<int> shadowing;
        const std::size_t end = std::min(records.size(), (chunk + 1) * kChunk);
        for (std::size_t bi = chunk * kChunk; bi < end; ++bi) {
            const ShadowRecord& b = records[bi];
            if (b.pattern == nullptr) {
                continue;
            }
            shadowing.clear();
            const BytePattern& pattern = *b.pattern;
            for (std::size_t j = 0; j < pattern.Size(); ++j) {
                if (!Fixed(pattern, j)) {
                    continue;
                }
                const bool pair = Fixed(pattern, j + 1);
                const std::uint32_t keys[2] = {kByteKeys + pattern.value[j],
                                               pair ? PairAt(pattern, j) : 0};
                for (int k = 0; k < (pair ? 2 : 1); ++k) {
                    if (k == 0 ? !has(usedBytes, pattern.value[j])
                               : !mayFollow(keys[k], pattern, j + 2)) {
                        continue;
                    }
                    const auto [value, mask] = TwoBytes(pattern, j + 2);
                    for (std::uint32_t e = starts[keys[k]]; e < starts[keys[k] + 1]; ++e) {
                        const Keyed& a = byKey[e];
                        if (a.offset > j || static_cast<std::size_t>(a.record) == bi) {
                            continue;
                        }
                        const std::size_t offset = j - a.offset;
                        if ((a.epOnly && (b.place != SearchPlace::EntryPoint || offset != 0)) ||
                            offset + a.size > pattern.Size() || (mask & a.nextMask) != a.nextMask ||
                            (value & a.nextMask) != a.nextValue) {
                            continue;
                        }
                        if (InsideAt(*records[static_cast<std::size_t>(a.record)].pattern, pattern,
                                     offset)) {
                            shadowing.push_back(a.record);
                        }
                    }
                }
            }
            for (const int ai : keyless) {
                const ShadowRecord& a = records[static_cast<std::size_t>(ai)];
                if (static_cast<std::size_t>(ai) != bi && Shadows(a, b)) {
                    shadowing.push_back(ai);
                }
            }
            std::sort(shadowing.begin(), shadowing.end());
            shadowing.erase(std::unique(shadowing.begin(), shadowing.end()), shadowing.end());
            if (totals != nullptr) {
                (*totals)[bi] = static_cast<int>(shadowing.size());
            }
            for (std::size_t k = 0; k < shadowing.size() && k < keepPerRecord; ++k) {
                chunkPairs.push_back({shadowing[k], static_cast<int>(bi)});
            }
        }
    });
    std::vector<ShadowedPair> pairs;
    for (const std::vector<ShadowedPair>& chunkPairs : chunks) {
        pairs.insert(pairs.end(), chunkPairs.begin(), chunkPairs.end());
    }
    return pairs;
}
