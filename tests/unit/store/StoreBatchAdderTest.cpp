#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "store/RecordComparators.h"
#include "store/StoreBatchAdder.h"
#include "support/StoreFixture.h"

namespace {

// Signatures that clash often: letter case only, long shared beginnings, empty.
std::string RandomSignature(std::mt19937& random) {
    static const std::string beginnings[] = {"", "6", "60 E8 00 00 00 00 5D 81 ED 00 00 00 ",
                                             "60 e8 00 00 00 00 5d 81 ed 00 00 00 "};
    static const std::string tails = "aAbB?9";
    std::string text = beginnings[random() % std::size(beginnings)];
    // At most two tail characters from a set of six keep the number of different signatures small,
    // so duplicates turn up in short batches.
    for (std::size_t n = random() % 3; n > 0; --n) {
        text.push_back(tails[random() % tails.size()]);
    }
    return text;
}

// A store that owns its records, kept in signature order as a read keeps it.
void KeepBySignature(SignatureStore& store, bool unique, int growBy) {
    store.ownsElements = true;
    store.unique = unique;
    store.SetCompare(CompareBySignature);
    store.SetGrowBy(growBy);
}

std::unique_ptr<SignatureRecord> Record(const std::string& title, const std::string& signature) {
    auto record = std::make_unique<SignatureRecord>();
    record->SetTitle(title);
    record->SetSignature(signature);
    return record;
}

TEST(StoreBatchAdder, GivesWhatAddingOneByOneGives) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        const bool unique = round % 5 != 0;
        const int growBy = round % 7 == 0 ? 0 : 3;
        SignatureStore oneByOne;
        SignatureStore batched;
        for (SignatureStore* store : {&oneByOne, &batched}) {
            KeepBySignature(*store, unique, growBy);
            store->SetCapacity(20);
        }
        for (int i = static_cast<int>(random() % 8); i > 0; --i) {
            const std::string signature = RandomSignature(random);
            auto held = Record("[held " + std::to_string(i) + "]", signature);
            auto twin = std::make_unique<SignatureRecord>(*held);
            if (oneByOne.Add(held.get()) >= 0) {
                held.release();
                ASSERT_GE(batched.Add(twin.get()), 0);
                twin.release();
            }
        }
        const std::int32_t start =
            round % 3 == 0 ? INT32_MAX - 2 : static_cast<std::int32_t>(random() % 100);
        std::int32_t referenceCounter = start;
        std::int32_t batchCounter = start;
        int refused = 0;
        std::vector<std::unique_ptr<SignatureRecord>> incoming;
        for (int i = static_cast<int>(random() % 40); i > 0; --i) {
            incoming.push_back(Record("[new " + std::to_string(i) + "]", RandomSignature(random)));
        }
        for (const auto& record : incoming) {
            auto copy = std::make_unique<SignatureRecord>(*record);
            referenceCounter =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(referenceCounter) + 1);
            copy->number = referenceCounter;
            if (oneByOne.Add(copy.get()) >= 0) {
                copy.release();
            } else {
                referenceCounter =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(referenceCounter) - 1);
                ++refused;
            }
        }
        StoreBatchAdder batch(batched, batchCounter);
        for (auto& record : incoming) {
            batch.Add(std::move(record));
        }
        const StoreBatchAdder::Outcome outcome = batch.Commit();
        ASSERT_EQ(StoreRows(batched), StoreRows(oneByOne)) << "round " << round;
        EXPECT_EQ(batchCounter, referenceCounter) << "round " << round;
        EXPECT_EQ(outcome.refused, refused) << "round " << round;
        EXPECT_EQ(outcome.added + outcome.refused, static_cast<int>(incoming.size()));
    }
}

// A batch large enough to be checked for duplicates on several cores, of a
// few dozen signatures (most sharing their first eight bytes, in either
// case), so that every cut between the cores' parts falls inside a run of
// equal ones: the store takes the first of each, as adding one by one does.
TEST(StoreBatchAdder, ALargeBatchOfFewSignaturesKeepsTheFirstOfEach) {
    std::mt19937 random(7);
    static const std::string beginnings[] = {"60 E8 00 00 00 00 ", "60 e8 00 00 00 00 ", "55 8B "};
    const auto signature = [&] {
        return beginnings[random() % std::size(beginnings)] + std::to_string(random() % 12);
    };
    SignatureStore oneByOne;
    SignatureStore batched;
    for (SignatureStore* store : {&oneByOne, &batched}) {
        KeepBySignature(*store, true, 64);
    }
    ASSERT_GE(oneByOne.Add(Record("[held]", "55 8B 3").release()), 0);
    ASSERT_GE(batched.Add(Record("[held]", "55 8B 3").release()), 0);
    std::int32_t referenceCounter = 0;
    std::int32_t batchCounter = 0;
    StoreBatchAdder batch(batched, batchCounter);
    for (int i = 0; i < 40000; ++i) {
        const std::string text = signature();
        auto copy = Record("[new " + std::to_string(i) + "]", text);
        copy->number = referenceCounter + 1;
        if (oneByOne.Add(copy.get()) >= 0) {
            copy.release();
            ++referenceCounter;
        }
        batch.Add(Record("[new " + std::to_string(i) + "]", text));
    }
    const StoreBatchAdder::Outcome outcome = batch.Commit();
    EXPECT_EQ(outcome.added, referenceCounter);
    EXPECT_EQ(outcome.added + outcome.refused, 40000);
    EXPECT_EQ(StoreRows(batched), StoreRows(oneByOne));
}

// A batch left by an exception (memory run out part-way through a read) is a
// part read only: the store and the counter stay as they were; one left
// normally commits what it holds.
TEST(StoreBatchAdder, ABatchLeftByAnExceptionAddsNothing) {
    OwningStore store;
    std::int32_t counter = 0;
    try {
        StoreBatchAdder batch(store, counter);
        batch.Add(Record("[Read]", "60 E8"));
        // Unwinding destroys the batch before the handler runs, so the checks after it see what
        // the destructor did.
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(counter, 0);
    {
        // Commit is not called here; the end of the scope has to do it.
        StoreBatchAdder batch(store, counter);
        batch.Add(Record("[Read]", "60 E8"));
    }
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(counter, 1);
}

}  // namespace
