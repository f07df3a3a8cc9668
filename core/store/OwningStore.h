#pragma once

#include <memory>

#include "store/SignatureStore.h"

// A store that frees its records, in the state the organizer starts with:
// what ruvo-sig, the tests, the fuzz targets and the benchmarks read into.
class OwningStore : public SignatureStore {
public:
    OwningStore() {
        ownsElements = true;
        ResetStore(*this);
    }
};

// A copy of every record of `store`, in its order and with its comparator:
// what work on another thread reads while the store itself changes.
// Throws std::bad_alloc.
std::unique_ptr<OwningStore> CopyStore(const SignatureStore& store);
