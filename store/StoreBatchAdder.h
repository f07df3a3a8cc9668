#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "store/SignatureStore.h"

// Adds many records to the store with the result of calling its Add for each
// in turn (same records refused, same final order) but in O(N log N): records
// are checked as they come and merged into the store in one pass by Commit.
// Installs CompareBySignature and sorts the store first, as every part that
// adds records does. Records are numbered on from the counter; a record that
// does not go into the store gives its number back.
class StoreBatchAdder {
public:
    StoreBatchAdder(SignatureStore& store, std::int32_t& recordCounter);
    StoreBatchAdder(const StoreBatchAdder&) = delete;
    StoreBatchAdder& operator=(const StoreBatchAdder&) = delete;
    // Commits what is pending.
    ~StoreBatchAdder();

    // Numbers the record and takes it when the store's Add would take it
    // after those taken before; false (the record freed, its number given
    // back) for a duplicate or when the store cannot grow.
    bool AddNumbered(std::unique_ptr<SignatureRecord> record);

    // Moves the taken records into the store. Returns how many of them had to
    // be freed instead because the store could not grow (0 normally); their
    // numbers are given back.
    int Commit();

private:
    struct FoldedHash {
        std::size_t operator()(const SignatureRecord* record) const;
    };
    struct FoldedEqual {
        bool operator()(const SignatureRecord* a, const SignatureRecord* b) const;
    };

    bool Take(SignatureRecord* record);

    SignatureStore& store_;
    std::int32_t& recordCounter_;
    std::vector<SignatureRecord*> pending_;
    std::unordered_set<const SignatureRecord*, FoldedHash, FoldedEqual> pendingSignatures_;
};
