#include "scan/SignatureIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <span>

#include "pe/EntryPointOffset.h"
#include "support/PeBuilder.h"
#include "support/RandomSignatures.h"
#include "support/ReferenceMatcher.h"
#include "support/StoreFixture.h"

namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class SignatureIndexTest : public StoreFixture {
protected:
    std::vector<int> Matches(const std::string& file) {
        const SignatureIndex index(store_);
        MatchScratch scratch;
        return index.Match(BytesOf(file), EntryPointOffset(BytesOf(file)), scratch);
    }

    // A PE whose entry point is at file offset 0x400, carrying `atEntry` there.
    static std::string PeWith(const std::string& atEntry, std::uint32_t minimumSize = 0x600) {
        return PeBuilder()
            .EntryPoint(0x1000)
            .Section(0x1000, 0x1000, 0x400)
            .Bytes(0x400, atEntry)
            .MinimumSize(minimumSize)
            .Build();
    }
};

TEST_F(SignatureIndexTest, EpOnlyRecordsMatchAtTheEntryPointAndOthersAnywhere) {
    Add("[At entry]", "60 E8 ?? 4?", true);
    Add("[Anywhere]", "?? 5A 90", false);
    Add("[Invalid]", "60 E", false);
    const std::string pe = PeWith(HexBytes("60 E8 00 41 00 5A 90"));
    EXPECT_EQ(Matches(pe).size(), 2u);
    // Moved off the entry point, the ep_only record no longer matches.
    const std::string shifted = PeWith(HexBytes("00 60 E8 00 41 5A 90"));
    const SignatureIndex index(store_);
    EXPECT_EQ(index.InvalidCount(), 1);
    MatchScratch scratch;
    const std::vector<int> found =
        index.Match(BytesOf(shifted), EntryPointOffset(BytesOf(shifted)), scratch);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(index.Record(found[0]).Title(), "[Anywhere]");
    // A file that is not a PE has no entry point.
    EXPECT_FALSE(EntryPointOffset(BytesOf(HexBytes("60 E8 00 41"))).has_value());
    EXPECT_EQ(EntryPointOffset(BytesOf(pe)), 0x400u);
}

TEST_F(SignatureIndexTest, EveryByteOfAPatternMustLieInsideTheFile) {
    Add("[Trailing wildcards]", "4D 5A ?? ??", false);
    EXPECT_TRUE(Matches(HexBytes("00 4D 5A 00")).empty());
    EXPECT_EQ(Matches(HexBytes("00 4D 5A 00 00")).size(), 1u);
    Add("[Leading wildcards]", "?? ?? E8 C3", false);
    EXPECT_EQ(Matches(HexBytes("E8 C3 00 00")).size(), 0u);
    EXPECT_EQ(Matches(HexBytes("00 00 E8 C3")).size(), 1u);
}

TEST_F(SignatureIndexTest, APatternStartingDeepInALongRunIsFound) {
    std::string longest = "AA AA";
    for (int i = 0; i < 20; ++i) {
        longest += " ??";
    }
    Add("[Ends past the run]", longest + " 11", false);
    Add("[Longest]", longest + " ?? ?? ?? ?? 22", false);
    EXPECT_EQ(Matches(std::string(200, '\xAA') + "\x11").size(), 1u);
    EXPECT_EQ(Matches(std::string(200, '\xAA') + HexBytes("11 00 00 00 00 22")).size(), 2u);
}

// Bytes that repeat "DE AD 01 01 01 01", then zeros: a record whose anchor
// (its DE AD) lies in the repetition but whose bytes run past it is found at
// whatever distance from the break, however long the longest record.
TEST_F(SignatureIndexTest, ARecordRunningPastARepetitionIsFound) {
    std::string longest = "DE AD";
    for (int i = 0; i < 98; ++i) {
        longest += " ??";
    }
    std::string unit = HexBytes("DE AD 01 01 01 01");
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += unit;
    }
    const std::size_t broken = bytes.size();
    bytes += std::string(40, '\0');
    for (std::size_t before = 6; before <= 96; before += 6) {
        store_.DeleteAll();
        ResetStore(store_);
        Add("[Longest]", longest + " 7F", false);
        std::string text;
        for (std::size_t i = broken - before; i < broken + 4; ++i) {
            char cell[4];
            std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(bytes[i]));
            text += cell;
        }
        Add("[Across]", text.substr(0, text.size() - 1), false);
        EXPECT_EQ(Matches(bytes).size(), 1u) << before << " bytes before the break";
    }
}

// Random stores and files, including PE files with patterns at their entry
// point: the index finds exactly what the byte-by-byte reference finds.
TEST_F(SignatureIndexTest, FindsWhatTheReferenceMatcherFinds) {
    std::mt19937 random(17);
    // The inputs must give matches of both kinds for the comparison to mean anything.
    std::size_t anywhere = 0;
    std::size_t atEntry = 0;
    for (int round = 0; round < 60; ++round) {
        ResetStore(store_);
        std::vector<std::string> signatures;
        const int records = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < records; ++i) {
            signatures.push_back(RandomSignatureText(random, 1 + static_cast<int>(random() % 8)));
            Add("[Record " + std::to_string(i) + "]", signatures.back(), random() % 3 == 0);
        }
        for (int file = 0; file < 8; ++file) {
            std::string bytes = RandomFileWith(signatures, random() % 300, random);
            if (file % 2 == 1) {
                const std::string& planted = signatures[random() % signatures.size()];
                bytes = PeWith(BytesMatching(planted, random) + bytes,
                               0x400 + static_cast<std::uint32_t>(random() % 16));
            }
            const std::vector<int> expected = ReferenceMatches(store_, BytesOf(bytes));
            EXPECT_EQ(Matches(bytes), expected) << "round " << round << " file " << file;
            for (const int i : expected) {
                ++(store_.GetAt(i)->epOnly != 0 ? atEntry : anywhere);
            }
        }
    }
    EXPECT_GT(anywhere, 100u);
    EXPECT_GT(atEntry, 20u);
}

// Many records behind one anchor, and files built against it: the anchor at
// every few bytes, repeated or among random bytes, and long runs of the
// anchor's own byte value.
TEST_F(SignatureIndexTest, FilesBuiltAgainstASharedAnchorFindWhatTheReferenceFinds) {
    std::mt19937 random(23);
    const std::string hex = "0123456789ABCDEF";
    const auto randomByte = [&] { return std::string{hex[random() % 16], hex[random() % 16]}; };
    std::vector<std::string> signatures;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        if (i % 3 == 0) {
            // Found only where a run of AA ends: their start lies deep in it.
            text = "AA AA";
            for (int k = static_cast<int>(random() % 24); k > 0; --k) {
                text += " ??";
            }
            text += " 1?";
        } else {
            text = "DE AD BE EF";
            for (int k = 0; k < 1 + static_cast<int>(random() % 14); ++k) {
                // Few values, so that files built of them match now and then.
                text += random() % 2 == 0 ? " ??"
                                          : " " + std::string(random() % 2 ? "0" : "1") +
                                                (random() % 2 ? "1" : "?");
            }
        }
        if (i % 7 == 0) {
            text = "?? " + randomByte() + " " + text;
        }
        signatures.push_back(text);
        Add("[Shared " + std::to_string(i) + "]", text, false);
    }
    // One index and one scratch for every file, as a scanner thread has:
    // a long file first, shorter ones after it.
    const SignatureIndex index(store_);
    MatchScratch scratch;
    std::size_t found = 0;
    for (int file = 0; file < 12; ++file) {
        const std::size_t size = file == 0 ? 6000 : 50 + random() % 3000;
        std::string bytes;
        const std::string unit =
            file % 3 == 0 ? HexBytes("DE AD BE EF 01 11") : HexBytes("DE AD BE EF");
        while (bytes.size() < size) {
            if (file % 3 == 2) {
                // Records end just past the run, so they start deep inside it.
                bytes += std::string(100 + random() % 200, '\xAA');
                bytes += random() % 2 ? "\x11" : "\x01\x10";
            }
            bytes += unit;
            for (std::size_t junk = random() % 4; file % 3 != 0 && junk > 0; --junk) {
                bytes += static_cast<char>(random() % 2 ? 0x11 : random());
            }
        }
        bytes += BytesMatching(signatures[random() % signatures.size()], random);
        const std::vector<int> expected = ReferenceMatches(store_, BytesOf(bytes));
        EXPECT_EQ(index.Match(BytesOf(bytes), EntryPointOffset(BytesOf(bytes)), scratch), expected)
            << "file " << file;
        found += expected.size();
    }
    EXPECT_GT(found, 100u);
}

// More anchors than the filter has places for their heads, so that places are
// shared, with bytes that break a head just past the anchor, half-fixed
// anchors beside pairs of the same first byte, and copies cut by the file's
// end: what the index finds is what the reference finds.
TEST_F(SignatureIndexTest, ManyAnchorsWithNearMissesFindWhatTheReferenceFinds) {
    std::mt19937 random(31);
    const std::string hex = "0123456789ABCDEF";
    std::vector<std::string> signatures;
    for (int i = 0; i < 900; ++i) {
        std::string text;
        const int length = 3 + static_cast<int>(random() % 10);
        for (int k = 0; k < length; ++k) {
            const int kind = static_cast<int>(random() % 10);
            const char high = hex[random() % 16];
            const char low = hex[random() % 16];
            text += k == 0 ? "" : " ";
            text += kind == 0   ? std::string("??")
                    : kind == 1 ? std::string{high, '?'}
                                : std::string{high, low};
        }
        signatures.push_back(text);
        Add("[Many " + std::to_string(i) + "]", text, false);
    }
    const SignatureIndex index(store_);
    MatchScratch scratch;
    std::size_t found = 0;
    for (int file = 0; file < 16; ++file) {
        std::string bytes;
        while (bytes.size() < 20000) {
            std::string copy = BytesMatching(signatures[random() % signatures.size()], random);
            if (random() % 2 == 0 && copy.size() > 2) {
                // A near miss: one byte changed, most often in the eight from the start.
                copy[random() % std::min<std::size_t>(copy.size(), 8)] ^=
                    static_cast<char>(1 + random() % 255);
            }
            bytes += copy;
            for (std::size_t junk = random() % 6; junk > 0; --junk) {
                bytes += static_cast<char>(random());
            }
            if (random() % 50 == 0) {
                bytes += std::string(20 + random() % 40, static_cast<char>(random()));
            }
        }
        bytes += BytesMatching(signatures[random() % signatures.size()], random)
                     .substr(0, 1 + random() % 6);
        const std::vector<int> expected = ReferenceMatches(store_, BytesOf(bytes));
        EXPECT_EQ(index.Match(BytesOf(bytes), EntryPointOffset(BytesOf(bytes)), scratch), expected)
            << "file " << file;
        found += expected.size();
    }
    EXPECT_GT(found, 2000u);
}

// Files that repeat a short unit, then break off: records found only across
// the break, or only in the bytes before the repetition, are found as the
// reference finds them, whatever the unit's length (one or two anchors a
// period, periods past the longest one passed over) and wherever the break.
TEST_F(SignatureIndexTest, RepeatedUnitsFindWhatTheReferenceFinds) {
    std::mt19937 random(31);
    const std::uint8_t alphabet[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x11, 0x10, 0x00};
    const auto some = [&](std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            bytes += static_cast<char>(alphabet[random() % sizeof alphabet]);
        }
        return bytes;
    };
    std::size_t found = 0;
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> signatures;
        for (int i = 0; i < 30; ++i) {
            std::string text = i % 2 == 0 ? "DE AD" : "BE EF";
            for (int k = static_cast<int>(random() % (round % 4 == 0 ? 90 : 12)); k > 0; --k) {
                text += random() % 3 == 0 ? " ??" : random() % 2 ? " 11" : " 0?";
            }
            if (i % 5 == 0) {
                text = "?? " + text;
            }
            signatures.push_back(text);
        }
        for (int file = 0; file < 10; ++file) {
            const std::size_t unitLength = 1 + random() % 70;
            std::string unit = "\xDE\xAD" + some(unitLength);
            if (random() % 2 == 0) {
                unit += "\xBE\xEF";
            }
            std::string bytes = some(random() % 40);
            if (random() % 3 == 0) {
                bytes += BytesMatching(signatures[random() % signatures.size()], random);
            }
            for (std::size_t n = 2 + random() % 40; n > 0; --n) {
                bytes += unit;
            }
            // The break: the unit cut short, then bytes that may finish a record.
            bytes.append(unit, 0, random() % unit.size());
            const std::size_t broken = bytes.size();
            // Common bytes, so that a record cut across the break has its
            // anchor in the repetition.
            for (std::size_t n = 1 + random() % 20; n > 0; --n) {
                bytes += static_cast<char>(random() % 2 ? 0x00 : 0x10);
            }
            if (random() % 2 == 0) {
                bytes += BytesMatching(signatures[random() % signatures.size()], random);
            }
            // One more record, cut from bytes that start in the repetition
            // and end past its break.
            const std::size_t length = std::min<std::size_t>(2 + random() % 100, broken);
            const std::size_t from = broken - 1 - random() % (length - 1);
            std::string straddling;
            for (std::size_t i = from; i < from + length && i < bytes.size(); ++i) {
                char cell[4];
                std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(bytes[i]));
                straddling += i % 4 == 3 && i != from ? "?? " : cell;
            }
            store_.DeleteAll();
            ResetStore(store_);
            for (std::size_t i = 0; i < signatures.size(); ++i) {
                Add("[Unit " + std::to_string(i) + "]", signatures[i], false);
            }
            Add("[Straddling]", straddling.substr(0, straddling.size() - 1), false);
            const SignatureIndex index(store_);
            MatchScratch scratch;
            const std::vector<int> expected = ReferenceMatches(store_, BytesOf(bytes));
            EXPECT_EQ(index.Match(BytesOf(bytes), EntryPointOffset(BytesOf(bytes)), scratch),
                      expected)
                << "round " << round << " file " << file;
            found += expected.size();
        }
    }
    EXPECT_GT(found, 200u);
}

}  // namespace
