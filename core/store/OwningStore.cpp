/*
 * Duplicates a store record by record, so the copy can free its own; refused capacity or insertion
 * becomes std::bad_alloc.
 */
#include "store/OwningStore.h"

#include <new>

std::unique_ptr<OwningStore> CopyStore(const SignatureStore& store) {
    auto copy = std::make_unique<OwningStore>();
    copy->SetCompare(store.GetCompare());
    if (!copy->SetCapacity(store.GetCount())) {
        throw std::bad_alloc();
    }
    for (int i = 0; i < store.GetCount(); ++i) {
        auto record = std::make_unique<SignatureRecord>(*store.GetAt(i));
        if (!copy->InsertAt(i, record.get())) {
            throw std::bad_alloc();
        }
        // Let go only after the insertion succeeded, or a throw would leak the record.
        record.release();
    }
    return copy;
}
