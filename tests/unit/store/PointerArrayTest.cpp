/*
 * Exercises the plain and the sorted pointer array with small keyed items: indexing, growth,
 * removal, searching, batch insertion and the stored header. Items owns most elements, so arrays
 * in those tests merely borrow them; tests of Delete, DeleteAll and TakeAt allocate with new,
 * because there the array gives elements up or frees them. Keys and Ids turn an array into plain
 * vectors for comparison. The sorted array needs SetCompare before Add or Find, and its unique
 * flag decides whether equals are refused.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include <random>
#include <vector>

#include "store/SortedPointerArray.h"
#include "support/TempDir.h"

namespace {

// The comparator looks at key alone. The id tells items with equal keys apart, which makes their
// relative order visible.
struct Item {
    int key;
    int id;
};

// The arguments point at array slots, not at items, hence the double indirection. Subtracting two
// comparisons gives -1, 0 or 1 without the overflow that a - b could have: for 5 and 9 it is 0 - 1
// = -1.
int CompareItems(const void* first, const void* second) {
    const int a = (*static_cast<const Item* const*>(first))->key;
    const int b = (*static_cast<const Item* const*>(second))->key;
    return (a > b) - (a < b);
}

// Items that stay alive for a whole test; arrays only point at them.
class Items {
public:
    // The id is the number of items made before, so ids follow creation order from 0. The returned
    // pointer stays valid until this object is destroyed.
    Item* Make(int key) {
        items_.push_back(std::make_unique<Item>(Item{key, static_cast<int>(items_.size())}));
        return items_.back().get();
    }

private:
    // Held through unique_ptr so that growth of the vector moves the pointers and leaves the items
    // at their addresses.
    std::vector<std::unique_ptr<Item>> items_;
};

std::vector<int> Keys(const CPointerArray<Item>& array) {
    std::vector<int> keys;
    for (int i = 0; i < array.GetCount(); ++i) {
        keys.push_back(array.GetAt(i)->key);
    }
    return keys;
}

// Used where keys alone would hide a wrong order among equal elements.
std::vector<int> Ids(const CPointerArray<Item>& array) {
    std::vector<int> ids;
    for (int i = 0; i < array.GetCount(); ++i) {
        ids.push_back(array.GetAt(i)->id);
    }
    return ids;
}

TEST(PointerArray, GetAtOutsideTheElementsIsNull) {
    Items items;
    CPointerArray<Item> array;
    array.Add(items.Make(1));
    EXPECT_EQ(array.GetAt(-1), nullptr);
    // The index equal to the count is already outside, even if capacity has been reserved there.
    EXPECT_EQ(array.GetAt(1), nullptr);
    EXPECT_NE(array.GetAt(0), nullptr);
}

TEST(PointerArray, InsertAtChecksTheIndexAndMovesSlotsUp) {
    Items items;
    CPointerArray<Item> array;
    // An index may be at most the count, where the insertion appends. Index 1 is therefore refused
    // on the empty array, and index 4 is refused later when there are three elements.
    EXPECT_FALSE(array.InsertAt(1, items.Make(9)));
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_TRUE(array.InsertAt(0, items.Make(1)));
    EXPECT_TRUE(array.InsertAt(1, items.Make(3)));
    // Inserting 2 at index 1 moves 3 up to index 2 and gives 1, 2, 3.
    EXPECT_TRUE(array.InsertAt(1, items.Make(2)));
    EXPECT_FALSE(array.InsertAt(4, items.Make(9)));
    EXPECT_FALSE(array.InsertAt(-1, items.Make(9)));
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 2, 3}));
}

TEST(PointerArray, StorageGrowsByGrowBySlots) {
    Items items;
    CPointerArray<Item> array;
    array.SetGrowBy(4);
    array.Add(items.Make(1));
    // The first element already reserves a full step of 4 slots. The loop then adds four more, and
    // the fifth element overall forces the second step, to 8.
    EXPECT_EQ(array.GetCapacity(), 4);
    for (int i = 0; i < 4; ++i) {
        array.Add(items.Make(i));
    }
    EXPECT_EQ(array.GetCapacity(), 8);
    EXPECT_EQ(array.GetCount(), 5);
}

TEST(PointerArray, NoGrowthWithGrowByZero) {
    Items items;
    CPointerArray<Item> plain;
    plain.SetGrowBy(0);
    // The only slot is reserved explicitly, because with a step of zero the array cannot make room
    // itself. Once it is full, InsertAt reports false and Add reports -1.
    ASSERT_TRUE(plain.SetCapacity(1));
    EXPECT_EQ(plain.Add(items.Make(1)), 0);
    EXPECT_FALSE(plain.InsertAt(0, items.Make(2)));
    EXPECT_EQ(plain.Add(items.Make(2)), -1);
    EXPECT_EQ(plain.GetCount(), 1);

    CSortedPointerArray<Item> sorted;
    sorted.SetCompare(CompareItems);
    sorted.SetGrowBy(0);
    // The callback is set, so -1 here comes from the lack of room and not from the missing order.
    EXPECT_EQ(sorted.Add(items.Make(1)), -1);
    EXPECT_EQ(sorted.GetCount(), 0);
}

TEST(PointerArray, SetCapacity) {
    Items items;
    CPointerArray<Item> array;
    EXPECT_TRUE(array.SetCapacity(10));
    EXPECT_EQ(array.GetCapacity(), 10);
    // A negative capacity counts as zero, which is allowed while the array is empty.
    EXPECT_TRUE(array.SetCapacity(-5));
    EXPECT_EQ(array.GetCapacity(), 0);

    array.Add(items.Make(1));
    array.Add(items.Make(2));
    EXPECT_FALSE(array.SetCapacity(1)) << "a capacity below the count would cut off elements";
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 2}));
    EXPECT_TRUE(array.SetCapacity(50));
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 2}));
}

TEST(PointerArray, RemoveAndDelete) {
    Items items;
    CPointerArray<Item> array;
    Item* a = items.Make(1);
    Item* b = items.Make(2);
    Item* c = items.Make(3);
    array.Add(a);
    array.Add(b);
    array.Add(c);
    EXPECT_FALSE(array.RemoveAt(3));
    // Remove looks for the pointer and takes out its slot without freeing the element, which still
    // belongs to items. A second Remove no longer finds it.
    EXPECT_TRUE(array.Remove(b));
    EXPECT_FALSE(array.Remove(b));
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 3}));
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(Keys(array), (std::vector<int>{3}));

    CPointerArray<Item> owning;
    // These elements come from new because Delete and DeleteAll free them. Elements made by Items
    // would be freed twice.
    owning.Add(new Item{7, 0});
    Item* doomed = new Item{8, 1};
    owning.Add(doomed);
    EXPECT_TRUE(owning.Delete(doomed));
    EXPECT_FALSE(owning.Delete(a)) << "an element that is not held is neither removed nor freed";
    owning.DeleteAll();
    EXPECT_EQ(owning.GetCount(), 0);
    // DeleteAll frees the elements but keeps the slots for reuse.
    EXPECT_GT(owning.GetCapacity(), 0);
}

TEST(PointerArray, TakeAtHandsTheElementOverAndClosesTheGap) {
    CPointerArray<Item> array;
    for (int key : {1, 2, 3}) {
        array.Add(new Item{key, 0});
    }
    // The caller becomes the owner through the unique_ptr, so the array must no longer hold the
    // element.
    std::unique_ptr<Item> taken = array.TakeAt(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->key, 2);
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 3}));
    // With two elements left, 2 is the first index past the end.
    for (int outside : {-1, 2, 100}) {
        EXPECT_EQ(array.TakeAt(outside), nullptr) << outside;
    }
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 3})) << "nothing taken outside the elements";
    while (array.GetCount() > 0) {
        // Each returned unique_ptr is discarded at once and frees its element, so the loop leaves
        // nothing allocated.
        array.TakeAt(0);
    }
}

TEST(PointerArray, PlainFindKeyIsLinear) {
    Items items;
    CPointerArray<Item> array;
    Item key{5, -1};
    int position = 42;
    EXPECT_EQ(array.FindKey(&key, &position), nullptr);
    EXPECT_EQ(position, 42) << "without a callback the position is left alone";

    array.SetCompare(CompareItems);
    // The keys 9, 5, 5 are deliberately out of order: a linear search must report the first 5, at
    // index 1. A miss with a callback sets the position to -1, unlike the sorted array, which
    // reports an insertion point.
    array.Add(items.Make(9));
    array.Add(items.Make(5));
    array.Add(items.Make(5));
    EXPECT_EQ(array.FindKey(&key, &position), array.GetAt(1));
    EXPECT_EQ(position, 1);
    key.key = 4;
    EXPECT_EQ(array.FindKey(&key, &position), nullptr);
    EXPECT_EQ(position, -1);
}

TEST(SortedPointerArray, AddKeepsOrderAndRefusesDuplicatesWhenUnique) {
    Items items;
    CSortedPointerArray<Item> array;
    EXPECT_EQ(array.Add(items.Make(1)), -1) << "no callback, no order";
    array.SetCompare(CompareItems);
    // The results are the positions at the time of adding: 5 goes to 0, 1 goes before it at 0, 9
    // goes to 2, and 7 goes between 5 and 9 at 2. The second 7 is refused with -1.
    EXPECT_EQ(array.Add(items.Make(5)), 0);
    EXPECT_EQ(array.Add(items.Make(1)), 0);
    EXPECT_EQ(array.Add(items.Make(9)), 2);
    EXPECT_EQ(array.Add(items.Make(7)), 2);
    EXPECT_EQ(array.Add(items.Make(7)), -1);
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 5, 7, 9}));
}

TEST(SortedPointerArray, WithoutUniqueANewElementGoesBeforeItsEquals) {
    Items items;
    CSortedPointerArray<Item> array;
    array.unique = false;
    array.SetCompare(CompareItems);
    array.Add(items.Make(1));
    Item* first = items.Make(4);
    array.Add(first);
    array.Add(items.Make(4));
    array.Add(items.Make(4));
    array.Add(items.Make(8));
    Item* newcomer = items.Make(4);
    // The array holds 1, 4, 4, 4, 8 at this point. The newcomer takes index 1, the first place
    // whose element is not smaller, and pushes the older fours up.
    EXPECT_EQ(array.Add(newcomer), 1);
    EXPECT_EQ(array.GetAt(1), newcomer);
}

TEST(SortedPointerArray, FindKeyPositions) {
    Items items;
    CSortedPointerArray<Item> array;
    array.SetCompare(CompareItems);
    Item key{3, -1};
    // The odd starting value shows that a failed search in an empty array still writes the
    // position, here 0.
    int position = -7;
    EXPECT_EQ(array.FindKey(&key, &position), nullptr);
    EXPECT_EQ(position, 0);
    for (int k : {2, 4, 6}) {
        array.Add(items.Make(k));
    }
    key.key = 5;
    EXPECT_EQ(array.FindKey(&key, &position), nullptr);
    // Among 2, 4, 6 the key 5 belongs before the 6, at index 2.
    EXPECT_EQ(position, 2) << "where the key would go";
    key.key = 6;
    EXPECT_EQ(array.FindKey(&key, &position), array.GetAt(2));
    EXPECT_EQ(position, 2);
}

TEST(SortedPointerArray, FindNeedsACallback) {
    Items items;
    CSortedPointerArray<Item> array;
    Item* held = items.Make(1);
    // InsertAt places by index and needs no order, so it works on a sorted array without a
    // callback, where Add would refuse.
    array.InsertAt(0, held);
    EXPECT_EQ(array.Find(held), -1);
    array.SetCompare(CompareItems);
    EXPECT_EQ(array.Find(held), 0);
}

TEST(SortedPointerArray, FindInsideLongRunsOfEqualElements) {
    Items items;
    CSortedPointerArray<Item> array;
    array.unique = false;
    array.SetCompare(CompareItems);
    for (int i = 0; i < 300; ++i) {
        // Multiples of 3 keep their own key and the rest get 150. As 150 is itself a multiple of
        // 3, the run has 201 equal elements, at indexes 50 to 250, with 50 smaller keys before it
        // and 49 larger ones after.
        array.Add(items.Make(i % 3 == 0 ? i : 150));
    }
    ASSERT_EQ(array.GetCount(), 300);
    for (int i = 0; i < array.GetCount(); ++i) {
        EXPECT_EQ(array.Find(array.GetAt(i)), i) << "index " << i;
    }
    // Find looks for the pointer itself, so an equal item that is not held must not be reported.
    EXPECT_EQ(array.Find(items.Make(150)), -1);
}

TEST(SortedPointerArray, UniqueFindMayMissAHeldPointerAmongEquals) {
    Items items;
    CSortedPointerArray<Item> array;
    array.SetCompare(CompareItems);
    for (int i = 0; i < 70; ++i) {
        array.Add(items.Make(i));
    }
    for (int i = 0; i < array.GetCount(); ++i) {
        EXPECT_EQ(array.Find(array.GetAt(i)), i);
    }
    // Under a callback that finds every element equal, the search stops at the
    // first equal element it meets.
    array.SetCompare([](const void*, const void*) { return 0; });
    // For 70 elements this is index 34, the first one a binary search over 0 to 69 looks at. It
    // compares equal at once, so only that pointer is found, and the one at index 0 is missed
    // though it is held.
    const int middle = (array.GetCount() - 1) / 2;
    EXPECT_EQ(array.Find(array.GetAt(middle)), middle);
    EXPECT_EQ(array.Find(array.GetAt(0)), -1);
}

// The array filled one by one is the reference. The other one gets the same first elements singly
// and the rest as one batch, and must end up with the same order and capacity.
TEST(SortedPointerArray, AddSequenceEqualsAddingOneByOne) {
    std::mt19937 random(1234);
    for (bool unique : {true, false}) {
        for (int round = 0; round < 20; ++round) {
            Items items;
            CSortedPointerArray<Item> oneByOne;
            CSortedPointerArray<Item> merged;
            for (auto* array : {&oneByOne, &merged}) {
                array->unique = unique;
                array->SetCompare(CompareItems);
                // The step runs from 1 to 20 over the rounds, so the batch meets different amounts
                // of spare room.
                array->SetGrowBy(1 + round);
            }
            // There are 41 possible keys for 55 items, so duplicates are certain in every round.
            std::uniform_int_distribution<int> key(0, 40);
            for (int i = 0; i < 25; ++i) {
                Item* item = items.Make(key(random));
                if (oneByOne.Add(item) >= 0) {
                    merged.Add(item);
                }
            }
            std::vector<Item*> batch;
            for (int i = 0; i < 30; ++i) {
                Item* item = items.Make(key(random));
                // Only items the reference accepted enter the batch. With unique set, it thus has
                // no key twice and none that is already held.
                if (oneByOne.Add(item) >= 0) {
                    batch.push_back(item);
                }
            }
            ASSERT_TRUE(merged.AddSequence(batch));
            // Comparing ids also checks the order within equal keys, where the element added later
            // stands first.
            EXPECT_EQ(Ids(merged), Ids(oneByOne)) << "unique " << unique << " round " << round;
            EXPECT_EQ(merged.GetCapacity(), oneByOne.GetCapacity());
        }
    }
}

TEST(SortedPointerArray, AddSequenceFailsWithoutRoom) {
    Items items;
    CSortedPointerArray<Item> array;
    array.SetCompare(CompareItems);
    array.SetGrowBy(0);
    array.SetCapacity(1);
    // One element would fit but two do not. The batch is refused as a whole, and the count stays
    // 0.
    std::vector<Item*> batch{items.Make(1), items.Make(2)};
    EXPECT_FALSE(array.AddSequence(batch));
    EXPECT_EQ(array.GetCount(), 0);
}

class HeaderFile : public ::testing::Test {
protected:
    // The mode matters only when the flags include O_CREAT.
    int Open(int flags) { return ::open(dir_.File("header").c_str(), flags, 0600); }
    TempDir dir_;
};

TEST_F(HeaderFile, StoreAndLoadRoundTrip) {
    CSortedPointerArray<Item> stored;
    stored.SetCapacity(12);
    stored.SetGrowBy(7);
    stored.ownsElements = true;
    stored.unique = false;
    EXPECT_FALSE(stored.StoreHeader()) << "no file attached";
    const int out = Open(O_WRONLY | O_CREAT | O_TRUNC);
    stored.SetFileHandle(out);
    ASSERT_TRUE(stored.StoreHeader());
    ::close(out);
    // The layout is the capacity 12 and the step 7 as four little-endian bytes each, then one byte
    // for ownsElements and one for unique. The explicit length 10 is needed because the text
    // contains zero bytes.
    EXPECT_EQ(ReadFile(dir_.File("header")), std::string("\x0c\0\0\0\x07\0\0\0\x01\x00", 10));

    CSortedPointerArray<Item> loaded;
    const int in = Open(O_RDONLY);
    loaded.SetFileHandle(in);
    ASSERT_TRUE(loaded.LoadHeader());
    ::close(in);
    EXPECT_EQ(loaded.GetCapacity(), 12);
    EXPECT_EQ(loaded.GetGrowBy(), 7);
    EXPECT_TRUE(loaded.ownsElements);
    EXPECT_FALSE(loaded.unique);
}

TEST_F(HeaderFile, ShortHeaderFails) {
    // Six bytes hold the whole capacity, 5, but only half of the step, so loading fails at the
    // second field.
    WriteFile(dir_.File("header"), std::string("\x05\0\0\0\x02\0", 6));
    CPointerArray<Item> array;
    EXPECT_FALSE(array.LoadHeader()) << "no file attached";
    const int in = Open(O_RDONLY);
    array.SetFileHandle(in);
    EXPECT_FALSE(array.LoadHeader());
    ::close(in);
    EXPECT_EQ(array.GetCapacity(), 5) << "the capacity is applied before reading on";
}

TEST_F(HeaderFile, ACapacityBelowTheCountIsRefused) {
    Items items;
    CPointerArray<Item> array;
    array.Add(items.Make(1));
    array.Add(items.Make(2));
    // The first header asks for capacity 1, the second for -5, which counts as zero. Both are
    // below the two elements held, so loading must fail and leave them in place.
    for (const char* header : {"\x01\0\0\0\x04\0\0\0\0", "\xfb\xff\xff\xff\x04\0\0\0\0"}) {
        WriteFile(dir_.File("header"), std::string(header, 9));
        const int in = Open(O_RDONLY);
        array.SetFileHandle(in);
        EXPECT_FALSE(array.LoadHeader());
        ::close(in);
        EXPECT_EQ(Keys(array), (std::vector<int>{1, 2}));
    }
}

// A large array grows a few slots at a time within the memory it has and
// beyond it, and shrinks back, its elements where they were all along.
TEST(PointerArray, ALargeArrayGrowsAndShrinksKeepingItsElements) {
    Items items;
    CPointerArray<Item> array;
    // With steps of 1000, reaching 700000 elements takes hundreds of growths, and each must carry
    // the earlier pointers along.
    array.SetGrowBy(1000);
    std::vector<Item*> added;
    for (int i = 0; i < 700000; ++i) {
        added.push_back(items.Make(i));
        ASSERT_EQ(array.Add(added.back()), i);
    }
    ASSERT_GE(array.GetCapacity(), 700000);
    for (int i = 0; i < 700000; i += 997) {
        ASSERT_EQ(array.GetAt(i), added[static_cast<std::size_t>(i)]) << i;
    }
    // Shrinking to exactly the count is allowed; one slot less is refused.
    ASSERT_TRUE(array.SetCapacity(700000));
    EXPECT_FALSE(array.SetCapacity(699999)) << "below the count";
    // Removing from the end avoids moving later slots down, which would make this many removals
    // slow.
    for (int i = 699999; i >= 100; --i) {
        array.RemoveAt(i);
    }
    ASSERT_TRUE(array.SetCapacity(100));
    ASSERT_EQ(array.GetCount(), 100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(array.GetAt(i), added[static_cast<std::size_t>(i)]) << i;
    }
}

}  // namespace
