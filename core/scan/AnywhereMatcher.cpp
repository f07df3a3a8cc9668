#include "scan/AnywhereMatcher.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>

#include "scan/ExecutableBytes.h"

namespace {

constexpr std::uint32_t kByteKeys = 0x10000;
constexpr std::uint32_t kKeyCount = kByteKeys + 256;
constexpr std::size_t kMaxLevels = 32;
// Up to this many members are compared one by one, without levels.
constexpr std::size_t kMembersWithoutLevels = 2;
// A level tests members that fix at least this many bits of its byte.
constexpr int kLevelBits = 4;
// Groups that need from eight to this many bytes around the anchor remember the
// bytes they were tried on, in a table of this many entries.
constexpr std::size_t kRememberedWindow = 64;
constexpr std::size_t kTriedEntries = 4096;
// Repetitions of a unit up to this long are passed over.
constexpr std::size_t kLongestPeriod = 64;

std::uint64_t Load64(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A window of at least eight bytes told by its first and last eight: a
// clash only costs the comparison that follows.
std::uint64_t WindowHash(const std::uint8_t* bytes, std::size_t length, std::uint32_t group) {
    const std::uint64_t ends = Load64(bytes) ^ std::rotl(Load64(bytes + length - 8), 32) ^ group;
    return (ends * 0x9E3779B97F4A7C15u) >> 20;
}

// Whether two windows of at least eight bytes hold the same bytes.
bool SameWindow(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    for (std::size_t i = 0; i + 8 < length; i += 8) {
        if (Load64(a + i) != Load64(b + i)) {
            return false;
        }
    }
    return Load64(a + length - 8) == Load64(b + length - 8);
}

// How often a byte value turns up in executables, as a share of their bytes.
double ByteFrequency(std::uint8_t byte) {
    return kExecutableByteFrequency[byte] / double{kExecutableByteParts};
}

// How often a pattern byte with this value and mask is met, the same way.
double AcceptedFrequency(std::uint8_t value, std::uint8_t mask) {
    if (mask == 0xFF) {
        return ByteFrequency(value);
    }
    double sum = 0;
    for (int b = 0; b < 256; ++b) {
        if ((b & mask) == value) {
            sum += ByteFrequency(static_cast<std::uint8_t>(b));
        }
    }
    return sum;
}

struct Anchor {
    std::uint32_t offset = 0;
    bool pair = false;
};

// The pair of adjacent fixed bytes met least often, or the single byte (fixed
// or half-fixed) met least often where that is rarer.
Anchor ChooseAnchor(const BytePattern& pattern) {
    Anchor best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < pattern.Size(); ++i) {
        if (pattern.mask[i] == 0) {
            continue;
        }
        const double single = AcceptedFrequency(pattern.value[i], pattern.mask[i]);
        // A pair's chance, its bytes taken as unrelated.
        if (pattern.mask[i] == 0xFF && i + 1 < pattern.Size() && pattern.mask[i + 1] == 0xFF) {
            const double pair = single * ByteFrequency(pattern.value[i + 1]);
            if (pair < bestCost) {
                bestCost = pair;
                best = {static_cast<std::uint32_t>(i), true};
            }
        }
        if (single < bestCost) {
            bestCost = single;
            best = {static_cast<std::uint32_t>(i), false};
        }
    }
    return best;
}

// The pattern's value and mask at `offset`; no bit is fixed outside it.
std::pair<std::uint8_t, std::uint8_t> ByteAt(const BytePattern& pattern, std::int64_t offset) {
    if (offset < 0 || offset >= static_cast<std::int64_t>(pattern.Size())) {
        return {0, 0};
    }
    const auto at = static_cast<std::size_t>(offset);
    return {pattern.value[at], pattern.mask[at]};
}

}  // namespace

AnywhereMatcher::AnywhereMatcher(std::vector<const BytePattern*> patterns)
    : patterns_(std::move(patterns)) {
    std::vector<Anchored> anchored;
    for (std::uint32_t id = 0; id < patterns_.size(); ++id) {
        const BytePattern& pattern = *patterns_[id];
        if (pattern.Size() == 0) {
            continue;  // an empty pattern has no place to be found at
        }
        reach_ = std::max(reach_, pattern.Size());
        const Anchor anchor = ChooseAnchor(pattern);
        const std::uint8_t first = pattern.value[anchor.offset];
        const Member member{id, anchor.offset};
        if (anchor.pair) {
            const std::uint32_t key = first | std::uint32_t{pattern.value[anchor.offset + 1]} << 8;
            anchorPairs_[key] = 1;
            anchored.push_back({key, member});
            continue;
        }
        // A half-fixed byte stands in the group of every value it accepts.
        const std::uint8_t mask = pattern.mask[anchor.offset];
        for (std::uint32_t b = 0; b < 256; ++b) {
            if ((b & mask) == first) {
                for (std::uint32_t next = 0; next < 256; ++next) {
                    anchorPairs_[b | next << 8] = 1;
                }
                anchored.push_back({kByteKeys + b, member});
            }
        }
    }
    AddGroups(anchored);
    SetPairHeads();
}

void AnywhereMatcher::AddGroups(std::vector<Anchored>& anchored) {
    std::stable_sort(anchored.begin(), anchored.end(),
                     [](const Anchored& a, const Anchored& b) { return a.key < b.key; });
    std::vector<std::uint32_t> groupKeys;
    std::vector<Member> members;
    for (std::size_t i = 0; i < anchored.size(); ++i) {
        members.push_back(anchored[i].member);
        if (i + 1 == anchored.size() || anchored[i + 1].key != anchored[i].key) {
            AddGroup(members);
            groupKeys.push_back(anchored[i].key);
            members.clear();
        }
    }
    groupsOf_.assign(kKeyCount + 1, 0);
    std::uint32_t group = 0;
    for (std::uint32_t key = 0; key <= kKeyCount; ++key) {
        while (group < groupKeys.size() && groupKeys[group] < key) {
            ++group;
        }
        groupsOf_[key] = group;
    }
}

void AnywhereMatcher::AddGroup(std::vector<Member> members) {
    Group group;
    for (const Member& member : members) {
        group.before = std::max<std::size_t>(group.before, member.anchorOffset);
        group.after =
            std::max(group.after, patterns_[member.pattern]->Size() - member.anchorOffset);
    }
    SetHead(group, members);
    group.memberCount = static_cast<std::uint32_t>(members.size());
    group.firstLevel = static_cast<std::uint32_t>(levels_.size());
    std::vector<bool> tested(members.size(), false);
    if (members.size() > kMembersWithoutLevels) {
        AddLevels(group, members, tested);
    }
    const std::size_t window = group.before + group.after;
    group.remembers =
        members.size() > kMembersWithoutLevels && window >= 8 && window <= kRememberedWindow;
    // Members no level tests are compared at every hit.
    group.firstMember = static_cast<std::uint32_t>(members_.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!tested[i]) {
            members_.push_back(members[i]);
            ++group.untested;
        }
    }
    groups_.push_back(group);
}

// The bits every member fixes alike at `offset` from the anchor: as a
// value, and a mask of them.
std::pair<std::uint8_t, std::uint8_t> AnywhereMatcher::CommonBits(std::span<const Member> members,
                                                                  std::int64_t offset) const {
    std::uint8_t mask = 0xFF;
    std::uint8_t differ = 0;
    std::uint8_t first = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto [value, fixed] =
            ByteAt(*patterns_[members[i].pattern], offset + members[i].anchorOffset);
        mask &= fixed;
        first = i == 0 ? value : first;
        differ |= value ^ first;
    }
    mask &= static_cast<std::uint8_t>(~differ);
    return {static_cast<std::uint8_t>(first & mask), mask};
}

void AnywhereMatcher::SetHead(Group& group, std::span<const Member> members) const {
    for (std::size_t r = 0; r < 8; ++r) {
        const auto [value, mask] = CommonBits(members, static_cast<std::int64_t>(r));
        group.headMask |= std::uint64_t{mask} << (8 * r);
        group.headValue |= std::uint64_t{value} << (8 * r);
    }
}

// The bits both heads fix alike: what any bytes either head accepts have.
AnywhereMatcher::Head AnywhereMatcher::CommonHead(const Head& a, const Head& b) {
    const std::uint64_t mask = a.mask & b.mask & ~(a.value ^ b.value);
    return {mask, a.value & mask};
}

void AnywhereMatcher::SetPairHeads() {
    // What a hit at a pair tries: the pair's group and its first byte's.
    std::vector<std::pair<Head, std::uint32_t>> heads;
    for (std::uint32_t pair = 0; pair < kByteKeys; ++pair) {
        if (anchorPairs_[pair] == 0) {
            continue;
        }
        std::optional<Head> head;
        for (const std::uint32_t key : {pair, kByteKeys + (pair & 0xFF)}) {
            for (std::uint32_t g = groupsOf_[key]; g < groupsOf_[key + 1]; ++g) {
                const Head own{groups_[g].headMask, groups_[g].headValue};
                head = head ? CommonHead(*head, own) : own;
            }
        }
        heads.push_back({head.value_or(Head{}), pair});
    }
    // Alike heads side by side, so that those sharing a place keep most bits.
    std::sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.mask, a.first.value) < std::tie(b.first.mask, b.first.value);
    });
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        distinct += i == 0 || heads[i].first.mask != heads[i - 1].first.mask ||
                    heads[i].first.value != heads[i - 1].first.value;
    }
    // Place 0 says no anchor; runs of alike heads are dealt out evenly over
    // the rest, a place to each while there are enough.
    constexpr std::size_t kPlaces = 255;
    pairHeads_.assign(kPlaces + 1, {});
    std::vector<bool> used(kPlaces + 1, false);
    std::size_t run = 0;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        if (i > 0 && (heads[i].first.mask != heads[i - 1].first.mask ||
                      heads[i].first.value != heads[i - 1].first.value)) {
            ++run;
        }
        const std::size_t place = 1 + run * kPlaces / std::max(distinct, kPlaces);
        pairHeads_[place] =
            used[place] ? CommonHead(pairHeads_[place], heads[i].first) : heads[i].first;
        used[place] = true;
        anchorPairs_[heads[i].second] = static_cast<std::uint8_t>(place);
    }
}

// Levels: bytes around the anchor, each testing the members that fix it and
// that no earlier level tests, by a table from the byte's value to those
// members. The byte fixed by the most members still untested comes first. A
// hit costs one lookup a level, however many members the group has.
void AnywhereMatcher::AddLevels(Group& group, std::span<const Member> members,
                                std::vector<bool>& tested) {
    const auto before = static_cast<std::int64_t>(group.before);
    const auto after = static_cast<std::int64_t>(group.after);
    // Bits all members fix alike tell no member from another (those of the
    // head are checked at every hit): a level keyed on them would lead to all.
    std::vector<std::uint8_t> common;
    for (std::int64_t offset = -before; offset < after; ++offset) {
        common.push_back(CommonBits(members, offset).second);
    }
    // The bits an offset fixes in a member beyond those.
    const auto fixedBits = [&](const Member& member, std::int64_t offset) {
        const auto [value, mask] = ByteAt(*patterns_[member.pattern], offset + member.anchorOffset);
        return std::popcount(
            static_cast<std::uint8_t>(mask & ~common[static_cast<std::size_t>(offset + before)]));
    };
    while (group.levelCount < kMaxLevels) {
        std::int64_t bestOffset = 0;
        std::size_t bestCount = 0;
        for (std::int64_t offset = -before; offset < after; ++offset) {
            std::size_t count = 0;
            for (std::size_t i = 0; i < members.size(); ++i) {
                count += !tested[i] && fixedBits(members[i], offset) >= kLevelBits ? 1 : 0;
            }
            if (count > bestCount) {
                bestCount = count;
                bestOffset = offset;
            }
        }
        if (bestCount == 0) {
            break;
        }
        // Each member goes under every value it accepts at the offset.
        Level level;
        level.offset = static_cast<std::int32_t>(bestOffset);
        level.firstEntry = static_cast<std::uint32_t>(levelEntries_.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (tested[i] || fixedBits(members[i], bestOffset) < kLevelBits) {
                continue;
            }
            tested[i] = true;
            const auto [value, mask] =
                ByteAt(*patterns_[members[i].pattern], bestOffset + members[i].anchorOffset);
            for (std::uint32_t b = 0; b < 256; ++b) {
                if ((b & mask) == value) {
                    levelEntries_.push_back({static_cast<std::uint8_t>(b),
                                             static_cast<std::uint32_t>(members_.size())});
                    members_.push_back(members[i]);
                    level.present[b / 64] |= std::uint64_t{1} << (b % 64);
                }
            }
        }
        std::stable_sort(
            levelEntries_.begin() + level.firstEntry, levelEntries_.end(),
            [](const LevelEntry& a, const LevelEntry& b) { return a.value < b.value; });
        level.firstStart = static_cast<std::uint32_t>(levelStarts_.size());
        std::uint32_t entry = level.firstEntry;
        for (std::uint32_t b = 0; b <= 256; ++b) {
            while (entry < levelEntries_.size() && levelEntries_[entry].value < b) {
                ++entry;
            }
            levelStarts_.push_back(b == 256 ? static_cast<std::uint32_t>(levelEntries_.size())
                                            : entry);
        }
        levels_.push_back(level);
        ++group.levelCount;
    }
}

void AnywhereMatcher::Match(std::span<const std::uint8_t> file, AnywhereScratch& scratch) const {
    scratch.found.assign(patterns_.size(), 0);
    scratch.groupFound.assign(groups_.size(), 0);
    scratch.foundCount = 0;
    scratch.tried.resize(kTriedEntries);
    if (++scratch.generation == 0) {
        // After 2^32 files, entries of the first ones would look current.
        scratch.tried.assign(kTriedEntries, {});
        scratch.generation = 1;
    }
    scratch.runFloor = 0;
    scratch.runStart = 0;
    scratch.runEnd = 0;
    scratch.runEndOf = std::numeric_limits<std::size_t>::max();
    scratch.lastTried = std::numeric_limits<std::size_t>::max();
    scratch.lastTriedBefore = std::numeric_limits<std::size_t>::max();
    scratch.periodCheckFrom = 0;
    if (patterns_.empty()) {
        return;
    }
    const std::uint8_t* bytes = file.data();
    const std::uint8_t* anchorPairs = anchorPairs_.data();
    const std::size_t size = file.size();
    std::size_t at = 0;
    // Eight positions at a time while their pairs lie in the file.
    // Once every pattern is found, the rest of the file can tell nothing new.
    while (at + 9 <= size && scratch.foundCount < patterns_.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        const std::uint64_t ninth = bytes[at + 8];
        const std::uint8_t h[8] = {
            anchorPairs[word & 0xFFFF],         anchorPairs[(word >> 8) & 0xFFFF],
            anchorPairs[(word >> 16) & 0xFFFF], anchorPairs[(word >> 24) & 0xFFFF],
            anchorPairs[(word >> 32) & 0xFFFF], anchorPairs[(word >> 40) & 0xFFFF],
            anchorPairs[(word >> 48) & 0xFFFF], anchorPairs[word >> 56 | ninth << 8]};
        if ((h[0] | h[1] | h[2] | h[3] | h[4] | h[5] | h[6] | h[7]) == 0) {
            at += 8;
            continue;
        }
        // Bit k for a hit at at + k.
        const unsigned found = unsigned{h[0] != 0} | unsigned{h[1] != 0} << 1 |
                               unsigned{h[2] != 0} << 2 | unsigned{h[3] != 0} << 3 |
                               unsigned{h[4] != 0} << 4 | unsigned{h[5] != 0} << 5 |
                               unsigned{h[6] != 0} << 6 | unsigned{h[7] != 0} << 7;
        // The first position not passed over inside a long run.
        std::size_t next = at;
        for (unsigned bits = found; bits != 0; bits &= bits - 1) {
            const std::size_t hit = at + static_cast<std::size_t>(std::countr_zero(bits));
            if (hit < next) {
                continue;
            }
            // Most hits end here. Inside a run of one byte value the groups
            // are tried all the same, so that the run is passed over.
            if (hit + 8 <= size) {
                const std::uint64_t eight = Load64(bytes + hit);
                const Head& head = pairHeads_[anchorPairs[eight & 0xFFFF]];
                if ((eight & head.mask) != head.value &&
                    eight != (eight & 0xFF) * 0x0101010101010101u) {
                    continue;
                }
            }
            next = TryGroups(file, hit, scratch);
        }
        at = std::max(next, at + 8);
    }
    while (at < size && scratch.foundCount < patterns_.size()) {
        at = TryGroups(file, at, scratch);
    }
}

std::size_t AnywhereMatcher::TryGroups(std::span<const std::uint8_t> file, std::size_t at,
                                       AnywhereScratch& scratch) const {
    const std::uint8_t* bytes = file.data();
    const std::uint32_t byteKey = kByteKeys + bytes[at];
    for (std::uint32_t g = groupsOf_[byteKey]; g < groupsOf_[byteKey + 1]; ++g) {
        TryGroup(g, file, at, scratch);
    }
    if (at + 1 < file.size()) {
        const std::uint32_t pair = bytes[at] | std::uint32_t{bytes[at + 1]} << 8;
        for (std::uint32_t g = groupsOf_[pair]; g < groupsOf_[pair + 1]; ++g) {
            TryGroup(g, file, at, scratch);
        }
    }
    const std::size_t next = SkipRun(file, at, scratch);
    return next > at + 1 ? next : SkipRepetition(file, at, scratch);
}

// Where to go on from `at` inside bytes that repeat a unit of up to
// kLongestPeriod bytes (tables of equal entries, fill patterns, a file built
// to hit one anchor everywhere). Every position before `at` has been tried or
// passed over by the filter; when the bytes from a reach before the last
// period's first position on repeat with that period, each later position
// whose reach still lies in the repetition sees the bytes of one of that
// period's positions, and is passed over. The period is the distance to
// one of the last two positions tried. After a check that finds the
// repetition broken, none is made again until a reach past the break, so
// the checks cost a few compares a byte at most.
std::size_t AnywhereMatcher::SkipRepetition(std::span<const std::uint8_t> file, std::size_t at,
                                            AnywhereScratch& scratch) const {
    const std::size_t periods[2] = {at - scratch.lastTried, at - scratch.lastTriedBefore};
    scratch.lastTriedBefore = scratch.lastTried;
    scratch.lastTried = at;
    if (at < scratch.periodCheckFrom) {
        return at + 1;
    }
    for (const std::size_t period : periods) {
        if (period == 0 || period > kLongestPeriod) {
            continue;
        }
        const std::size_t end = RepetitionEnd(file, at, period);
        if (end > at + reach_ + 1) {
            return end - reach_;
        }
        if (end != 0) {
            scratch.periodCheckFrom = std::max(scratch.periodCheckFrom, end + reach_);
        }
    }
    return at + 1;
}

// Where the repetition with the period that holds from a reach before the
// period's first position (at + 1 - period) stops; 0 when a first look at the
// bytes of `at` finds none, or the reach does not fit in the file.
std::size_t AnywhereMatcher::RepetitionEnd(std::span<const std::uint8_t> file, std::size_t at,
                                           std::size_t period) const {
    const std::uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    if (at + 1 < period + reach_ || size - at < reach_ + 9 ||
        Load64(bytes + at) != Load64(bytes + at - period)) {
        return 0;
    }
    std::size_t i = at + 1 - reach_;
    while (i + 8 <= size && Load64(bytes + i) == Load64(bytes + i - period)) {
        i += 8;
    }
    while (i < size && bytes[i] == bytes[i - period]) {
        ++i;
    }
    return i;
}

// Where to go on from `at`. Inside a run of one byte value, every position
// whose reach (a longest pattern before and after it) lies in the run sees the
// bytes `at` saw once `at` has its own reach in the run: those are passed
// over. Zero-filled sections and sparse files are mostly such runs.
std::size_t AnywhereMatcher::SkipRun(std::span<const std::uint8_t> file, std::size_t at,
                                     AnywhereScratch& scratch) const {
    const std::uint8_t* bytes = file.data();
    // Back to the run's start, or to the last position tried, whose run
    // start is known.
    std::size_t i = at;
    while (i > scratch.runFloor && bytes[i] == bytes[i - 1]) {
        --i;
    }
    const std::size_t start = i == scratch.runFloor ? scratch.runStart : i;
    scratch.runFloor = at;
    scratch.runStart = start;
    if (at - start < reach_) {
        return at + 1;
    }
    if (scratch.runEndOf != start) {
        std::size_t end = at + 1;
        while (end < file.size() && bytes[end] == bytes[at]) {
            ++end;
        }
        scratch.runEnd = end;
        scratch.runEndOf = start;
    }
    if (scratch.runEnd - at <= reach_ + 1) {
        return at + 1;
    }
    scratch.runFloor = scratch.runEnd - reach_;
    return scratch.runFloor;
}

void AnywhereMatcher::TryGroup(std::uint32_t g, std::span<const std::uint8_t> file, std::size_t at,
                               AnywhereScratch& scratch) const {
    const Group& group = groups_[g];
    if (scratch.groupFound[g] == group.memberCount) {
        return;
    }
    if (file.size() - at >= 8) {
        std::uint64_t head;
        std::memcpy(&head, file.data() + at, sizeof head);
        if ((head & group.headMask) != group.headValue) {
            return;
        }
    }
    if (group.remembers && TriedBefore(g, file, at, scratch)) {
        return;
    }
    for (std::uint32_t m = group.firstMember; m < group.firstMember + group.untested; ++m) {
        TryMember(g, members_[m], file, at, scratch);
    }
    const std::uint8_t* bytes = file.data();
    for (std::uint32_t k = group.firstLevel; k < group.firstLevel + group.levelCount; ++k) {
        const Level& level = levels_[k];
        const std::int64_t where = static_cast<std::int64_t>(at) + level.offset;
        if (where < 0 || where >= static_cast<std::int64_t>(file.size())) {
            continue;
        }
        const std::uint8_t value = bytes[where];
        if ((level.present[value / 64] >> (value % 64) & 1) == 0) {
            continue;
        }
        const std::uint32_t* const starts = levelStarts_.data() + level.firstStart;
        for (std::uint32_t e = starts[value]; e < starts[value + 1]; ++e) {
            TryMember(g, members_[levelEntries_[e].member], file, at, scratch);
        }
    }
}

// Whether the group was tried on the same bytes around an earlier anchor;
// if not, the bytes here are remembered (the group is tried on them next).
bool AnywhereMatcher::TriedBefore(std::uint32_t g, std::span<const std::uint8_t> file,
                                  std::size_t at, AnywhereScratch& scratch) const {
    const Group& group = groups_[g];
    if (at < group.before || file.size() - at < group.after) {
        return false;
    }
    const std::size_t length = group.before + group.after;
    const std::uint8_t* window = file.data() + at - group.before;
    const std::uint64_t hash = WindowHash(window, length, g);
    AnywhereScratch::Tried& entry = scratch.tried[hash % kTriedEntries];
    if (entry.generation == scratch.generation && entry.group == g && entry.hash == hash &&
        SameWindow(file.data() + entry.position - group.before, window, length)) {
        return true;
    }
    entry = {hash, at, g, scratch.generation};
    return false;
}

void AnywhereMatcher::TryMember(std::uint32_t g, const Member& member,
                                std::span<const std::uint8_t> file, std::size_t at,
                                AnywhereScratch& scratch) const {
    const BytePattern& pattern = *patterns_[member.pattern];
    if (scratch.found[member.pattern] != 0 || at < member.anchorOffset) {
        return;
    }
    const std::size_t start = at - member.anchorOffset;
    if (pattern.Size() <= file.size() - start && pattern.MatchesAt(file.data() + start)) {
        scratch.found[member.pattern] = 1;
        ++scratch.foundCount;
        ++scratch.groupFound[g];
    }
}
