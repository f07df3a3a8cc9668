#include "quality/Shadowing.h"

#include <algorithm>
#include <cstdint>

namespace {

bool InsideAt(const BytePattern& a, const BytePattern& b, std::size_t offset) {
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

bool Fixed(const BytePattern& pattern, std::size_t i) {
    return i < pattern.Size() && pattern.mask[i] == 0xFF;
}

constexpr std::uint32_t kByteKeys = 0x10000;

// Where a record is looked for inside others: its first pair of fixed
// bytes, else its first fixed byte; none when it fixes no whole byte.
struct Key {
    bool found = false;
    std::uint32_t key = 0;
    std::size_t offset = 0;
};

Key KeyOf(const BytePattern& pattern) {
    for (std::size_t i = 0; i + 1 < pattern.Size(); ++i) {
        if (Fixed(pattern, i) && Fixed(pattern, i + 1)) {
            return {true, pattern.value[i] | std::uint32_t{pattern.value[i + 1]} << 8, i};
        }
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
    if (a.epOnly) {
        return b.epOnly && InsideAt(*a.pattern, *b.pattern, 0);
    }
    for (std::size_t offset = 0; offset + a.pattern->Size() <= b.pattern->Size(); ++offset) {
        if (InsideAt(*a.pattern, *b.pattern, offset)) {
            return true;
        }
    }
    return false;
}

std::vector<ShadowedPair> FindShadowed(const std::vector<ShadowRecord>& records) {
    // Records by key, with the offset of their key; and those with no key.
    std::vector<std::pair<std::uint32_t, std::pair<int, std::size_t>>> byKey;
    std::vector<int> keyless;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].pattern == nullptr) {
            continue;
        }
        const Key key = KeyOf(*records[i].pattern);
        if (key.found) {
            byKey.push_back({key.key, {static_cast<int>(i), key.offset}});
        } else {
            keyless.push_back(static_cast<int>(i));
        }
    }
    std::sort(byKey.begin(), byKey.end());
    const auto candidates = [&](std::uint32_t key) {
        const auto first = std::lower_bound(byKey.begin(), byKey.end(),
                                            std::make_pair(key, std::make_pair(0, std::size_t{0})));
        auto last = first;
        while (last != byKey.end() && last->first == key) {
            ++last;
        }
        return std::make_pair(first, last);
    };

    std::vector<ShadowedPair> pairs;
    std::vector<int> shadowing;
    for (std::size_t bi = 0; bi < records.size(); ++bi) {
        const ShadowRecord& b = records[bi];
        if (b.pattern == nullptr) {
            continue;
        }
        shadowing.clear();
        const auto consider = [&](int ai, std::size_t offset) {
            const ShadowRecord& a = records[static_cast<std::size_t>(ai)];
            if (static_cast<std::size_t>(ai) == bi || (a.epOnly && (!b.epOnly || offset != 0))) {
                return;
            }
            if (InsideAt(*a.pattern, *b.pattern, offset)) {
                shadowing.push_back(ai);
            }
        };
        const BytePattern& pattern = *b.pattern;
        for (std::size_t j = 0; j < pattern.Size(); ++j) {
            if (!Fixed(pattern, j)) {
                continue;
            }
            std::uint32_t keys[2] = {kByteKeys + pattern.value[j], 0};
            const bool pair = Fixed(pattern, j + 1);
            keys[1] = pair ? pattern.value[j] | std::uint32_t{pattern.value[j + 1]} << 8 : 0;
            for (int k = 0; k < (pair ? 2 : 1); ++k) {
                const auto [first, last] = candidates(keys[k]);
                for (auto it = first; it != last; ++it) {
                    if (it->second.second <= j) {
                        consider(it->second.first, j - it->second.second);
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
        for (const int ai : shadowing) {
            pairs.push_back({ai, static_cast<int>(bi)});
        }
    }
    return pairs;
}
