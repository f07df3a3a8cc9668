#pragma once

#include "store/SignatureRecord.h"
#include "store/SortedPointerArray.h"

using SignatureStore = CSortedPointerArray<SignatureRecord>;

// Room the store starts with, and how much it grows by when full.
inline constexpr int kStoreInitialCapacity = 1024;
inline constexpr int kStoreGrowBy = 128;

// The store's state at start and after it was emptied: its room, ordered by
// signature text (the order records are added in).
void ResetStore(SignatureStore& store);
