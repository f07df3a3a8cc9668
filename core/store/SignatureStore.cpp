#include "store/SignatureStore.h"

#include "store/RecordComparators.h"

void ResetStore(SignatureStore& store) {
    store.SetCapacity(kStoreInitialCapacity);
    store.SetGrowBy(kStoreGrowBy);
    store.SetCompare(CompareBySignature);
    store.Sort();
}
