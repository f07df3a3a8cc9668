/*
 * Compares FindShortestSignature with a brute-force answer. Random signatures and small random
 * files are made, and the test's own helpers cut the signature to one length after another and try
 * each cut on each file through the reference matcher. The hit counts per length, the chosen text,
 * its clean hits and the unique flag must then agree. A signature made of wildcards alone has a
 * test of its own.
 */
#include "quality/ShortestSignature.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/OwningStore.h"
#include "support/PeBuilder.h"
#include "support/RandomSignatures.h"
#include "support/ReferenceMatcher.h"
#include "support/TempDir.h"
#include "text/BytePattern.h"

namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    // The span points into the string, so the string must outlive it.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whether a record of this signature matches the file, by the plainest matcher.
bool Matches(const std::string& signature, const std::string& file, bool epOnly) {
    OwningStore store;
    auto record = std::make_unique<SignatureRecord>();
    record->SetSignature(signature);
    record->epOnly = epOnly ? 1 : 0;
    // release() gives the pointer up, so that the unique_ptr does not delete a record the store
    // still holds.
    store.Add(record.release());
    return !ReferenceMatches(store, BytesOf(file)).empty();
}

std::string FirstGroups(const std::string& signature, std::size_t count) {
    std::string text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i, at += 3) {
        text += (i == 0 ? "" : " ") + signature.substr(at, 2);
    }
    return text;
}

// Every length tried by brute force: the clean hits of each, and the
// shortest clean one with enough bits.
TEST(ShortestSignature, EveryLengthGivesWhatTryingItAloneGives) {
    std::mt19937 random(41);
    std::size_t chosenShorter = 0;
    for (int round = 0; round < 60; ++round) {
        const bool epOnly = round % 2 == 0;
        std::string signature;
        const int groups = 2 + static_cast<int>(random() % 10);
        for (int i = 0; i < groups; ++i) {
            // Few values, so that clean files hold beginnings often; "??"
            // anywhere but first.
            const char* nibbles = "0A?";
            signature += i == 0 ? "" : " ";
            signature += i > 0 && random() % 4 == 0
                             ? std::string("??")
                             : std::string{nibbles[random() % 2], nibbles[random() % 3]};
        }
        const BytePattern whole = ParseBytePattern(signature).pattern;
        TempDir dir;
        std::vector<std::string> files;
        std::vector<ScanTarget> targets;
        for (int f = 0; f < 6; ++f) {
            std::string bytes;
            for (std::size_t n = 1 + random() % 40; n > 0; --n) {
                // Indexed as an array because the first byte is zero, which would end a C string.
                // The bytes are built from the nibbles 0 and A, as the signature's fixed nibbles
                // are.
                bytes.push_back("\x00\x0A\xA0\xAA"[random() % 4]);
            }
            // A beginning of the signature, at the entry point for an ep_only record.
            if (random() % 2 == 0) {
                const std::string held =
                    BytesMatching(FirstGroups(signature, 1 + random() % groups), random);
                bytes = epOnly ? held + bytes : bytes + held;
            }
            if (epOnly) {
                // The entry point is the section's first address, which maps to file offset 0x400,
                // so the held beginning must come first in the bytes to be found there.
                bytes = PeBuilder()
                            .EntryPoint(0x1000)
                            .Section(0x1000, 0x1000, 0x400)
                            .Bytes(0x400, bytes)
                            .MinimumSize(0x400 + static_cast<std::uint32_t>(random() % 32))
                            .Build();
            }
            files.push_back(bytes);
            WriteFile(dir.File(std::to_string(f)), bytes);
            targets.push_back({dir.File(std::to_string(f)), 0});
        }
        const int minimumBits = static_cast<int>(random() % 48);
        const ShortestSignature found =
            FindShortestSignature(signature, epOnly, targets, minimumBits, CodeModel{});

        std::vector<int> hits;
        std::string expected;
        std::string last;
        int bits = 0;
        for (std::size_t length = 1; length <= whole.Size(); ++length) {
            const std::string prefix = FirstGroups(signature, length);
            int count = 0;
            for (const std::string& file : files) {
                count += Matches(prefix, file, epOnly) ? 1 : 0;
            }
            hits.push_back(count);
            bits += std::popcount(whole.mask[length - 1]);
            if (whole.mask[length - 1] == 0) {
                continue;
            }
            // Ends up as the signature without its trailing wildcards, the answer expected when no
            // cut is both clean and long enough.
            last = prefix;
            if (expected.empty() && count == 0 && bits >= minimumBits) {
                expected = prefix;
            }
        }
        EXPECT_EQ(found.cleanHitsByLength, hits) << signature;
        EXPECT_EQ(found.signature, expected.empty() ? last : expected) << signature;
        // Text of n groups has 3n - 1 characters, so 8 / 3 + 1 gives 3 groups.
        const std::size_t chosen = (expected.empty() ? last : expected).size() / 3 + 1;
        EXPECT_EQ(found.cleanHits, hits[chosen - 1]) << signature;
        EXPECT_EQ(found.unique, found.cleanHits == 0) << signature;
        chosenShorter += !expected.empty() && expected.size() < last.size() ? 1 : 0;
    }
    // Guards the inputs: unless more than five rounds really shorten something, the comparison
    // would mostly test the fallback.
    EXPECT_GT(chosenShorter, 5u);
}

// With no fixed group there is nowhere to cut, so the text comes back unchanged, even its trailing
// space, with no counts and not unique, although the minimum is 0 bits.
TEST(ShortestSignature, ASignatureOfWildcardsOnlyStaysWhole) {
    TempDir dir;
    WriteFile(dir.File("clean"), "anything");
    const ShortestSignature found =
        FindShortestSignature("?? ?? ", false, {{dir.File("clean"), 0}}, 0, CodeModel{});
    EXPECT_EQ(found.signature, "?? ?? ");
    EXPECT_FALSE(found.unique);
    EXPECT_TRUE(found.cleanHitsByLength.empty());
}

}  // namespace
