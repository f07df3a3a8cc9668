/*
 * Copies a filled store and checks that rows and comparator match while the records are separate
 * objects.
 */
#include "store/OwningStore.h"

#include <gtest/gtest.h>

#include "support/StoreFixture.h"

namespace {

class CopyStoreTest : public StoreFixture {};

TEST_F(CopyStoreTest, TheCopyKeepsOrderTextsAndComparatorAndOutlivesTheStore) {
    Add("[B]", "90 90", true)->SetComment("kept");
    Add("[A]", "60 E8");
    Add("[C]", "CC");
    const std::vector<std::string> rows = Rows();
    const auto copy = CopyStore(store_);
    EXPECT_EQ(StoreRows(*copy), rows);
    EXPECT_EQ(copy->GetCompare(), store_.GetCompare());
    for (int i = 0; i < copy->GetCount(); ++i) {
        EXPECT_NE(copy->GetAt(i), store_.GetAt(i)) << "records of its own";
    }
    // Emptying the source shows that the copy's rows do not depend on the source's records.
    store_.DeleteAll();
    EXPECT_EQ(StoreRows(*copy), rows);
}

}  // namespace
