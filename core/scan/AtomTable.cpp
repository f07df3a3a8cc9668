/*
 * Groups the pairs by key with a stable sort, then gives each distinct key one run in entries_,
 * one filter bit and one slot. Find takes the hash apart the same way, top bits for the filter and
 * low bits for the slot, so the two must change together. After a Build with no pairs there is no
 * filter word to read, so Empty() has to be asked before Find.
 */
#include "scan/AtomTable.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::size_t kFilterBitsPerKey = 32;
constexpr std::size_t kMinFilterBits = 1024;
constexpr std::size_t kMaxFilterBits = std::size_t{1} << 22;

}  // namespace

void AtomTable::Build(std::vector<std::pair<std::uint32_t, std::uint32_t>> atoms) {
    filter_.clear();
    slots_.clear();
    entries_.clear();
    if (atoms.empty()) {
        return;
    }
    std::stable_sort(atoms.begin(), atoms.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t keys = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        keys += i == 0 || atoms[i].first != atoms[i - 1].first;
    }
    // 100 keys ask for 3200 bits, rounded up to 4096; the shift becomes 32 - 12 = 20, which leaves
    // bit numbers 0 to 4095.
    const std::size_t filterBits =
        std::clamp(std::bit_ceil(keys * kFilterBitsPerKey), kMinFilterBits, kMaxFilterBits);
    filterShift_ = 32 - static_cast<unsigned>(std::countr_zero(filterBits));
    filter_.assign(filterBits / 64, 0);
    // At least half the slots stay free, so a probe, here or in Find, ends at a count of 0.
    slots_.assign(std::bit_ceil(keys * 2), Slot{});
    entries_.reserve(atoms.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < atoms.size();) {
        const std::uint32_t key = atoms[i].first;
        Slot slot{key, static_cast<std::uint32_t>(entries_.size()), 0};
        for (; i < atoms.size() && atoms[i].first == key; ++i) {
            entries_.push_back(atoms[i].second);
            ++slot.count;
        }
        const std::uint32_t hash = Hash(key);
        const std::uint32_t bit = hash >> filterShift_;
        filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        std::size_t at = hash & mask;
        while (slots_[at].count != 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = slot;
    }
}
