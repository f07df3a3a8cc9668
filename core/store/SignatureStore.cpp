/*
 * Sets room and growth, then sorts by signature, installing the comparison adding needs.
 */
#include "store/SignatureStore.h"

#include "store/RecordSortKeys.h"

void ResetStore(SignatureStore& store) {
    store.SetCapacity(kStoreInitialCapacity);
    store.SetGrowBy(kStoreGrowBy);
    SortStore(store, RecordSortKey::Signature);
}
