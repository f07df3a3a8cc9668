#include "store/RecordSortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/SignatureOrderMerge.h"
#include "store/SignatureRecord.h"

namespace {

// Texts that tie often: shared long prefixes, letter case only, empty ones.
std::string RandomText(std::mt19937& random) {
    static const std::string prefixes[] = {"",
                                           "a",
                                           "[Aurel Packer 1.",
                                           "[AUREL PACKER 1.",
                                           "60 E8 00 00 00 00 5D",
                                           "60 e8 00 00 00 00 5d",
                                           "55 8B EC 6A FF 68 ?? ?? ?? ?? 68 ?? ?? ?? ?? 64 A1",
                                           "55 8b ec 6a ff 68 ?? ?? ?? ?? 68 ?? ?? ?? ?? 64 a1"};
    // With the neighbours of A and Z, and bytes above 0x7F whose low bits are letters'.
    static const std::string tails = "aAbB0?\xE9 ]@Z[`z{\xC1\xDA";
    std::string text = prefixes[random() % std::size(prefixes)];
    for (std::size_t n = random() % 4; n > 0; --n) {
        text.push_back(tails[random() % tails.size()]);
    }
    return text;
}

TEST(RecordSort, GivesTheOrderOfAStableSortWithTheComparator) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::unique_ptr<SignatureRecord>> records;
        // The count runs from 0 to 299 and so includes empty input.
        for (int i = static_cast<int>(random() % 300); i > 0; --i) {
            auto record = std::make_unique<SignatureRecord>();
            // Five neighbouring values are shifted by large offsets, which gives both ties and
            // extremes. The lowest is -1073741826 and the highest 1073741825; their difference no
            // longer fits in 32 signed bits, so ordering by subtraction would fail.
            record->number = static_cast<std::int32_t>(random() % 5) - 2 +
                             (random() % 2 ? INT32_MIN / 2 : 0) +
                             (random() % 3 ? 0 : INT32_MAX / 2);
            record->epOnly = static_cast<std::uint8_t>(random() % 2);
            record->SetTitle(RandomText(random));
            record->SetSignature(RandomText(random));
            record->byteCount = static_cast<std::uint16_t>(random() % 4);
            records.push_back(std::move(record));
        }
        for (const RecordSortKeyEntry& entry : RecordSortKeys()) {
            const PointerCompareFn compare = entry.compare;
            std::vector<SignatureRecord*> fast;
            for (const auto& record : records) {
                fast.push_back(record.get());
            }
            std::vector<SignatureRecord*> reference = fast;
            std::stable_sort(
                reference.begin(), reference.end(),
                [compare](SignatureRecord* a, SignatureRecord* b) { return compare(&a, &b) < 0; });
            SortRecords(fast.data(), fast.size(), entry.key);
            // Comparing pointers, not contents, requires records that tie to keep their input
            // order.
            ASSERT_EQ(fast, reference) << "round " << round << ", " << entry.name;
        }
    }
}

// Parts large enough to be merged on several cores, small and empty ones
// among them, texts that tie often: one order, as a stable sort of all.
TEST(RecordSort, MergedPartsGiveTheOrderOfOneStableSort) {
    std::mt19937 random(8);
    for (const std::vector<std::size_t>& sizes : std::vector<std::vector<std::size_t>>{
             {30000, 0, 1, 25000, 9000}, {1}, {3, 2}, {20000, 20000}}) {
        std::vector<std::unique_ptr<SignatureRecord>> records;
        std::vector<SignatureRecord*> all;
        std::vector<SignatureOrder> parts;
        for (const std::size_t size : sizes) {
            const std::size_t begin = all.size();
            for (std::size_t i = 0; i < size; ++i) {
                records.push_back(std::make_unique<SignatureRecord>());
                records.back()->SetSignature(RandomText(random));
                all.push_back(records.back().get());
            }
            parts.push_back(OrderBySignature(all.data() + begin, size));
            for (std::uint32_t& place : parts.back().places) {
                place += static_cast<std::uint32_t>(begin);
            }
        }
        const SignatureOrder whole = OrderBySignature(all.data(), all.size());
        const SignatureOrder merged = MergeSignatureOrders(parts);
        EXPECT_TRUE(parts.empty());
        ASSERT_EQ(merged.records.size(), whole.records.size());
        EXPECT_TRUE(
            std::equal(merged.records.begin(), merged.records.end(), whole.records.begin()));
        EXPECT_TRUE(std::equal(merged.places.begin(), merged.places.end(), whole.places.begin()));
        EXPECT_TRUE(
            std::equal(merged.prefixes.begin(), merged.prefixes.end(), whole.prefixes.begin()));
    }
}

TEST(RecordSortKeys, EachKeyIsFoundByItsNameAndStandsAtItsOwnPlace) {
    for (std::size_t i = 0; i < RecordSortKeys().size(); ++i) {
        const RecordSortKeyEntry& entry = RecordSortKeys()[i];
        // A key's numeric value is its index in the table, so entries and enumerators must stay in
        // the same order.
        EXPECT_EQ(static_cast<std::size_t>(entry.key), i);
        EXPECT_EQ(&SortKeyEntry(entry.key), &entry);
        EXPECT_EQ(SortKeyNamed(entry.name), entry.key);
        // Exactly one of the two is set: an entry sorts either by number or by text.
        EXPECT_NE(entry.numberKey == nullptr, entry.textKey == nullptr) << entry.name;
    }
    EXPECT_EQ(SortKeyNamed(""), std::nullopt);
    EXPECT_EQ(SortKeyNamed("Title"), std::nullopt);
}

}  // namespace
