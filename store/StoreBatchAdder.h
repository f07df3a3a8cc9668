#pragma once

#include <unordered_set>
#include <vector>

#include "store/SignatureStore.h"

// Adds many records to the store with the result of calling its Add for each
// in turn (same records refused, same final order) but in O(N log N): records
// are checked as they come and merged into the store in one pass by Commit.
// Installs CompareBySignature and sorts the store first, as every part that
// adds records does.
class StoreBatchAdder {
public:
    explicit StoreBatchAdder(SignatureStore& store);
    StoreBatchAdder(const StoreBatchAdder&) = delete;
    StoreBatchAdder& operator=(const StoreBatchAdder&) = delete;
    // Commits what is pending.
    ~StoreBatchAdder();

    // Takes the record when the store's Add would take it after those taken
    // before; false (the record stays the caller's) for a duplicate or when
    // the store cannot grow.
    bool Add(SignatureRecord* record);

    // Moves the taken records into the store. Returns how many of them had to
    // be freed instead because the store could not grow (0 normally).
    int Commit();

private:
    struct FoldedHash {
        std::size_t operator()(const SignatureRecord* record) const;
    };
    struct FoldedEqual {
        bool operator()(const SignatureRecord* a, const SignatureRecord* b) const;
    };

    SignatureStore& store_;
    std::vector<SignatureRecord*> pending_;
    std::unordered_set<const SignatureRecord*, FoldedHash, FoldedEqual> pendingSignatures_;
};
