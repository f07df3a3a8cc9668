#pragma once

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
