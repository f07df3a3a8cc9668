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

}  // namespace
