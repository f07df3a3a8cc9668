#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/DatabaseLoad.h"
#include "store/OwningStore.h"
#include "support/AllocationLimit.h"
#include "support/StoreFixture.h"

namespace {

using RowList = std::vector<std::string>;

// A database of many records, some rejected, read in several pieces.
std::string Database() {
    std::string text;
    for (int i = 0; i < 600; ++i) {
        text += "[Record " + std::to_string(i) + "]\nsignature = " + std::to_string(1000 + i) +
                (i % 50 == 0 ? "\n\n" : "\nep_only = true\n\n");
    }
    return text;
}

// Reads the database into a store that holds one record already, with an
// old reject list beside it, memory running out after `allowed` allocations
// (none: no limit). Gives the rows, the counter and the reject list after it.
struct Outcome {
    DatabaseReadResult result;
    RowList rows;
    std::int32_t counter = 0;
    std::string rejectList;
};

Outcome ReadWithLimit(const std::string& path, std::optional<std::size_t> allowed) {
    OwningStore store;
    auto* kept = new SignatureRecord;
    kept->SetTitle("[Kept]");
    kept->SetSignature("60");
    kept->number = 1;
    store.Add(kept);
    Outcome outcome;
    outcome.counter = 1;
    WriteFile("reject.lst", "old list");
    DatabaseLoadOptions options;
    options.rejectListPath = "reject.lst";
    options.pieces = 3;
    std::optional<AllocationLimit> limit;
    if (allowed) {
        limit.emplace(*allowed);
    }
    outcome.result = LoadDatabaseFile(path, store, outcome.counter, options);
    limit.reset();
    outcome.rows = StoreRows(store);
    outcome.rejectList = ReadFile("reject.lst");
    return outcome;
}

using DatabaseOutOfMemory = StoreFixture;

TEST_F(DatabaseOutOfMemory, ARunOutOfMemoryAddsNothingWhereverItStops) {
    WriteFile(dir_.File("big.txt"), Database());
    const Outcome whole = ReadWithLimit(dir_.File("big.txt"), std::nullopt);
    ASSERT_FALSE(whole.result.outOfMemory);
    ASSERT_EQ(whole.rows.size(), 1u + 588u);
    int failures = 0;
    for (std::size_t allowed = 0; allowed < 6000; allowed += allowed < 40 ? 1 : 97) {
        const Outcome limited = ReadWithLimit(dir_.File("big.txt"), allowed);
        if (limited.result.outOfMemory) {
            ++failures;
            EXPECT_EQ(limited.rows, RowList{"1|0|[Kept]|60|"}) << allowed;
            EXPECT_EQ(limited.counter, 1) << allowed;
            EXPECT_EQ(limited.rejectList, "old list") << allowed;
        } else {
            // Memory that ran out where the reader could do without (a thread) changes nothing.
            EXPECT_EQ(limited.rows, whole.rows) << allowed;
            EXPECT_EQ(limited.counter, whole.counter) << allowed;
        }
    }
    EXPECT_GT(failures, 10) << "the limits must stop the read at many places";
}

}  // namespace
