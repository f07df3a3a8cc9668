#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "text/BytePattern.h"

// Per-file working memory of AnywhereMatcher::Match.
struct AnywhereScratch {
    std::vector<std::uint8_t> found;        // by pattern
    std::size_t foundCount = 0;             // patterns found so far
    std::vector<std::uint32_t> groupFound;  // how many of a group's members
    // Windows of bytes a group was tried on, by hash: the same bytes again
    // can find nothing new. Entries of earlier files have older generations.
    struct Tried {
        std::uint64_t hash = 0;
        std::size_t position = 0;
        std::uint32_t group = 0;
        std::uint32_t generation = 0;
    };
    std::vector<Tried> tried;
    std::uint32_t generation = 0;
    // The run of equal bytes around the last position tried: where it
    // starts, and where it ends once that was looked for.
    std::size_t runFloor = 0;
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    std::size_t runEndOf = 0;
    // The last two positions tried, whose distances to the next are the
    // periods worth checking, and the first position checked again after a
    // check that found no repetition.
    std::size_t lastTried = 0;
    std::size_t lastTriedBefore = 0;
    std::size_t periodCheckFrom = 0;
};

// Byte patterns looked for at every position of a file.
//
// Each pattern is found through an anchor: the pair of adjacent fixed bytes
// that is rarest in executables (or, lacking a pair, its rarest fixed or
// half-fixed byte). One pass over the file looks every position's two bytes
// up in a 64 KiB table of anchors; only where one is hit is more done, and a
// hit whose eight bytes differ from the bits its groups all fix ends there.
// Patterns with the same anchor form a group: the bits all of them fix in
// the eight bytes from the anchor are compared at once, and then a few bytes
// around the anchor, each through a table from its value to the members that
// accept it, lead to the only members worth comparing. A file built to hit
// one shared anchor everywhere costs a few lookups a position, however many
// patterns share it. Inside a long run of one byte value, or of a few bytes
// repeated, positions that see the same bytes as one already tried are passed
// over.
class AnywhereMatcher {
public:
    AnywhereMatcher() = default;
    // The patterns must outlive the matcher; ids are their places in
    // `patterns`. An empty pattern is never found; one of wildcards only is
    // found wherever the file is long enough.
    explicit AnywhereMatcher(std::vector<const BytePattern*> patterns);

    // Sets scratch.found[id] for every pattern that lies wholly inside the
    // file somewhere; `found` is sized to the patterns and cleared first.
    void Match(std::span<const std::uint8_t> file, AnywhereScratch& scratch) const;

private:
    struct Member {
        std::uint32_t pattern = 0;
        std::uint32_t anchorOffset = 0;
    };
    struct Group {
        std::uint32_t memberCount = 0;
        // The members no level tests, compared at every hit.
        std::uint32_t firstMember = 0;
        std::uint32_t untested = 0;
        std::uint32_t firstLevel = 0;
        std::uint32_t levelCount = 0;
        std::size_t before = 0;  // bytes some member needs before the anchor
        std::size_t after = 0;   // from the anchor on
        // The bits of the eight bytes from the anchor that every member
        // fixes alike, as a little-endian word.
        std::uint64_t headValue = 0;
        std::uint64_t headMask = 0;
        // Whether bytes tried once are remembered: worth it for a group of
        // many members that needs few bytes around the anchor.
        bool remembers = false;
    };
    // The byte at anchor + offset leads to the members that accept its value:
    // the level's entries of that value (sorted by value, found through the
    // level's starts), when `present` has its bit. A level costs a few words,
    // 257 starts and one entry a member.
    struct Level {
        std::int32_t offset = 0;
        std::uint32_t firstEntry = 0;
        // Where its entries of each value start, 257 places in levelStarts_.
        std::uint32_t firstStart = 0;
        std::uint64_t present[4] = {0, 0, 0, 0};
    };
    struct LevelEntry {
        std::uint8_t value = 0;
        std::uint32_t member = 0;  // place in members_
    };
    struct Anchored {
        std::uint32_t key = 0;  // a pair, or a byte value + 0x10000
        Member member;
    };

    void AddGroups(std::vector<Anchored>& anchored);
    void AddGroup(std::vector<Member> members);
    std::pair<std::uint8_t, std::uint8_t> CommonBits(std::span<const Member> members,
                                                     std::int64_t offset) const;
    void SetHead(Group& group, std::span<const Member> members) const;
    void AddLevels(Group& group, std::span<const Member> members, std::vector<bool>& tested);
    std::size_t TryGroups(std::span<const std::uint8_t> file, std::size_t at,
                          AnywhereScratch& scratch) const;
    std::size_t SkipRun(std::span<const std::uint8_t> file, std::size_t at,
                        AnywhereScratch& scratch) const;
    std::size_t SkipRepetition(std::span<const std::uint8_t> file, std::size_t at,
                               AnywhereScratch& scratch) const;
    std::size_t RepetitionEnd(std::span<const std::uint8_t> file, std::size_t at,
                              std::size_t period) const;
    void TryGroup(std::uint32_t g, std::span<const std::uint8_t> file, std::size_t at,
                  AnywhereScratch& scratch) const;
    bool TriedBefore(std::uint32_t g, std::span<const std::uint8_t> file, std::size_t at,
                     AnywhereScratch& scratch) const;
    void TryMember(std::uint32_t g, const Member& member, std::span<const std::uint8_t> file,
                   std::size_t at, AnywhereScratch& scratch) const;

    std::vector<const BytePattern*> patterns_;
    std::size_t reach_ = 0;  // the longest pattern

    // The bits of the eight bytes from a hit that every group tried there
    // fixes alike: a hit whose bytes differ from them is passed over at once.
    struct Head {
        std::uint64_t mask = 0;
        std::uint64_t value = 0;
    };
    static Head CommonHead(const Head& a, const Head& b);
    void SetPairHeads();

    // For the pairs (first byte low) at which some anchor is hit, the place
    // of their head in pairHeads_; 0 for the others. Pairs share a place
    // when there are more heads than places, with the bits all of them fix alike.
    std::vector<std::uint8_t> anchorPairs_ = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<Head> pairHeads_;
    // Groups by key: those of pair p are [groupsOf_[p], groupsOf_[p + 1]),
    // those of byte b follow at 0x10000 + b.
    std::vector<std::uint32_t> groupsOf_;
    std::vector<Group> groups_;
    std::vector<Member> members_;
    std::vector<Level> levels_;
    std::vector<LevelEntry> levelEntries_;
    std::vector<std::uint32_t> levelStarts_;
};
