/*
 * Queues new records beside a sorted store and merges them in one step. AddNumbered draws a number
 * and asks Take, which refuses duplicates and records without room and otherwise queues the
 * pointer; Commit hands the queue over and empties it. From Take until Commit the queue owns the
 * records.
 */
#include "store/StoreBatchAdder.h"

#include "store/RecordComparators.h"
#include "text/AnsiText.h"

std::size_t StoreBatchAdder::FoldedHash::operator()(const SignatureRecord* record) const {
    std::size_t hash = 14695981039346656037ull;
    for (char c : record->Signature()) {
        // Case is folded so that 60 E8 and 60 e8 hash alike, as keys that FoldedEqual calls equal
        // must.
        hash = (hash ^ static_cast<unsigned char>(AnsiToLower(c))) * 1099511628211ull;
    }
    return hash;
}

bool StoreBatchAdder::FoldedEqual::operator()(const SignatureRecord* a,
                                              const SignatureRecord* b) const {
    return CompareBySignature(&a, &b) == 0;
}

namespace {

// The counter wraps as the 32-bit value it is.
std::int32_t Advance(std::int32_t value, std::int32_t delta) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(delta));
}

}  // namespace

StoreBatchAdder::StoreBatchAdder(SignatureStore& store, std::int32_t& recordCounter)
    : store_(store), recordCounter_(recordCounter) {
    store_.SetCompare(CompareBySignature);
    store_.Sort();
}

StoreBatchAdder::~StoreBatchAdder() {
    Commit();
}

bool StoreBatchAdder::AddNumbered(std::unique_ptr<SignatureRecord> record) {
    recordCounter_ = Advance(recordCounter_, 1);
    record->number = recordCounter_;
    if (!Take(record.get())) {
        // The number goes back, and the unique_ptr still owns the record, so returning frees it.
        recordCounter_ = Advance(recordCounter_, -1);
        return false;
    }
    record.release();
    return true;
}

bool StoreBatchAdder::Take(SignatureRecord* record) {
    if (store_.unique &&
        (store_.FindKey(record, nullptr) != nullptr || pendingSignatures_.count(record) != 0)) {
        return false;
    }
    // Counts the queue and this record too, so that a store of fixed capacity is not promised more
    // than it can take at Commit.
    const std::size_t total = static_cast<std::size_t>(store_.GetCount()) + pending_.size() + 1;
    if (store_.GetGrowBy() <= 0 && total > static_cast<std::size_t>(store_.GetCapacity())) {
        return false;
    }
    // Room first, so that once the record is in the set nothing can fail
    // before it is in the list too: on an allocation failure the caller still
    // owns the record and nothing here points at it.
    if (pending_.size() == pending_.capacity()) {
        pending_.reserve(pending_.capacity() * 2 + 64);
    }
    if (store_.unique) {
        pendingSignatures_.insert(record);
    }
    pending_.push_back(record);
    return true;
}

int StoreBatchAdder::Commit() {
    int dropped = 0;
    if (!store_.AddSequence(pending_)) {
        // A refusal covers the whole queue, so all of it is freed and counted.
        dropped = static_cast<int>(pending_.size());
        for (SignatureRecord* record : pending_) {
            delete record;
        }
    }
    pending_.clear();
    pendingSignatures_.clear();
    recordCounter_ = Advance(recordCounter_, -dropped);
    return dropped;
}
