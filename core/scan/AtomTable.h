#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Lists of entries by a key of up to four bytes (an atom): an open hash
// table of the keys, each naming a range of one array of entries, behind a
// bit filter on the keys' hashes that turns most misses away at once. The
// filter's size follows the number of keys (about 32 bits a key), so a
// small table stays small.
class AtomTable {
public:
    // (key, entry) pairs; entries keep their order within a key.
    void Build(std::vector<std::pair<std::uint32_t, std::uint32_t>> atoms);

    bool Empty() const { return slots_.empty(); }

    static std::uint32_t Hash(std::uint32_t key) { return key * 0x9E3779B1u; }

    // The entries of the key whose hash is given; empty when there are none.
    std::span<const std::uint32_t> Find(std::uint32_t key, std::uint32_t hash) const {
        if ((filter_[(hash >> filterShift_) >> 6] >> ((hash >> filterShift_) & 63) & 1) == 0) {
            return {};
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask; slots_[at].count != 0; at = (at + 1) & mask) {
            if (slots_[at].key == key) {
                return std::span(entries_).subspan(slots_[at].first, slots_[at].count);
            }
        }
        return {};
    }

private:
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    std::vector<std::uint64_t> filter_;
    unsigned filterShift_ = 32;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> entries_;
};
