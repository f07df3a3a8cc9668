#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/RecordSortKeys.h"
#include "store/SignatureStore.h"

// Adds many records to the store with the result of calling its Add for each
// in turn, in reading order (same records refused, same numbers, same final
// order), in O(N log N): the records are taken as they come and settled by
// Commit, which sorts them once by signature, keeps the earliest of each run
// of equal signatures that the store does not hold yet, and merges them into
// the store in one pass. Installs CompareBySignature and sorts the store
// first, as every part that adds records does.
class StoreBatchAdder {
public:
    struct Outcome {
        int added = 0;  // records that went into the store
        int refused =
            0;  // records whose signature was held already (or for which there was no room)
        int dropped = 0;  // records freed because the store could not grow at the merge
    };

    StoreBatchAdder(SignatureStore& store, std::int32_t& recordCounter);
    StoreBatchAdder(const StoreBatchAdder&) = delete;
    StoreBatchAdder& operator=(const StoreBatchAdder&) = delete;
    // Commits what is pending, unless an exception is leaving the scope.
    ~StoreBatchAdder();

    // Takes the record; Commit settles whether the store keeps it.
    void Add(std::unique_ptr<SignatureRecord> record);
    // Takes records read elsewhere (another thread), which follow those taken
    // so far in reading order, with their order by signature already found
    // there (OrderBySignature); an empty `bySignature` leaves it to Commit.
    // `records` is emptied once they are taken; when that fails for want of
    // memory, they stay the caller's.
    void AddRead(LargeVector<SignatureRecord*>& records, SignatureOrder bySignature);

    // Numbers the records the store takes on from the counter, in reading
    // order, moves them into the store and frees the others.
    Outcome Commit();
    // Frees what is pending and leaves the store and the counter as they are.
    void Abandon() { FreePending(); }

private:
    // Pending records up to `end` (from the previous run's end), and the same
    // sorted by signature once that is done.
    struct Run {
        std::size_t end = 0;
        SignatureOrder bySignature;
    };

    void CloseRun();
    // All pending records by signature, their places counted in reading order.
    SignatureOrder MergedBySignature();
    // Which pending records (by reading index) the store's Add would take.
    std::vector<std::uint8_t> Accepted(const SignatureOrder& bySignature) const;
    void FreePending();

    SignatureStore& store_;
    std::int32_t& recordCounter_;
    LargeVector<SignatureRecord*> pending_;
    std::vector<Run> runs_;
    int exceptionsAtStart_;
};
