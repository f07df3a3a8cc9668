#include "store/StoreBatchAdder.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "store/RecordComparators.h"
#include "store/RecordSortKeys.h"

namespace {

// The counter wraps as the 32-bit value it is.
std::int32_t Advance(std::int32_t value, std::int32_t delta) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(delta));
}

// Texts equal apart from letter case have the same length, which the
// record holds: most neighbours part without their texts being read.
bool SameSignature(const SignatureRecord* a, const SignatureRecord* b) {
    return a->Signature().size() == b->Signature().size() && CompareBySignature(&a, &b) == 0;
}

}  // namespace

StoreBatchAdder::StoreBatchAdder(SignatureStore& store, std::int32_t& recordCounter)
    : store_(store), recordCounter_(recordCounter) {
    SortStore(store_, RecordSortKey::Signature);
}

StoreBatchAdder::~StoreBatchAdder() {
    Commit();
}

void StoreBatchAdder::Add(std::unique_ptr<SignatureRecord> record) {
    pending_.push_back(record.get());
    record.release();
}

void StoreBatchAdder::AddRead(std::vector<SignatureRecord*> records,
                              std::vector<SignatureRecord*> bySignature) {
    CloseRun();
    pending_.insert(pending_.end(), records.begin(), records.end());
    runs_.push_back({pending_.size(), std::move(bySignature)});
}

void StoreBatchAdder::CloseRun() {
    const std::size_t begin = runs_.empty() ? 0 : runs_.back().end;
    if (pending_.size() > begin) {
        runs_.push_back({pending_.size(), {}});
    }
}

std::vector<SignatureRecord*> SortedBySignature(const std::vector<SignatureRecord*>& records) {
    std::vector<SignatureRecord*> sorted = records;
    SortRecords(sorted.data(), sorted.size(), RecordSortKey::Signature);
    return sorted;
}

// The runs' sorts merged in reading order: among equal signatures, the
// earlier run's records come first, as one stable sort of all would give.
std::vector<SignatureRecord*> StoreBatchAdder::MergedBySignature() {
    CloseRun();
    std::vector<SignatureRecord*> merged;
    std::size_t begin = 0;
    for (Run& run : runs_) {
        if (run.bySignature.size() != run.end - begin) {
            run.bySignature = SortedBySignature(std::vector<SignatureRecord*>(
                pending_.begin() + static_cast<std::ptrdiff_t>(begin),
                pending_.begin() + static_cast<std::ptrdiff_t>(run.end)));
        }
        std::vector<SignatureRecord*> next;
        next.reserve(merged.size() + run.bySignature.size());
        std::merge(merged.begin(), merged.end(), run.bySignature.begin(), run.bySignature.end(),
                   std::back_inserter(next),
                   [](const SignatureRecord* a, const SignatureRecord* b) {
                       return CompareBySignature(&a, &b) < 0;
                   });
        merged = std::move(next);
        begin = run.end;
    }
    runs_.clear();
    return merged;
}

void StoreBatchAdder::FreePending() {
    for (SignatureRecord* record : pending_) {
        delete record;
    }
    pending_.clear();
    runs_.clear();
}

std::vector<bool> StoreBatchAdder::Accepted(
    const std::vector<SignatureRecord*>& bySignature) const {
    std::vector<bool> accepted(pending_.size(), !store_.unique);
    if (!store_.unique) {
        return accepted;
    }
    // The sort is stable, so each run of equal signatures is in reading
    // order: its first record goes in unless the store holds its signature.
    for (std::size_t first = 0; first < bySignature.size();) {
        std::size_t end = first + 1;
        while (end < bySignature.size() && SameSignature(bySignature[first], bySignature[end])) {
            ++end;
        }
        if (store_.FindKey(bySignature[first], nullptr) == nullptr) {
            accepted[static_cast<std::size_t>(bySignature[first]->number)] = true;
        }
        first = end;
    }
    return accepted;
}

StoreBatchAdder::Outcome StoreBatchAdder::Commit() {
    Outcome outcome;
    if (pending_.empty()) {
        return outcome;
    }
    std::vector<SignatureRecord*> bySignature;
    std::vector<bool> accepted;
    std::vector<SignatureRecord*> taken;
    try {
        // Until the records are numbered, each carries its reading index.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            pending_[i]->number = static_cast<std::int32_t>(i);
        }
        bySignature = MergedBySignature();
        accepted = Accepted(bySignature);
        taken.reserve(pending_.size());
    } catch (const std::bad_alloc&) {
        outcome.dropped = static_cast<int>(pending_.size());
        FreePending();
        return outcome;
    }

    // A store that may not grow takes records only while it has room.
    if (store_.GetGrowBy() <= 0) {
        std::size_t room =
            static_cast<std::size_t>(std::max(store_.GetCapacity() - store_.GetCount(), 0));
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            if (accepted[i] && room == 0) {
                accepted[i] = false;
            } else if (accepted[i]) {
                --room;
            }
        }
    }
    for (SignatureRecord* record : bySignature) {
        if (accepted[static_cast<std::size_t>(record->number)]) {
            taken.push_back(record);
        }
    }
    // Add puts a newcomer before the records equal to it: where equal ones
    // are kept, the last read comes first.
    if (!store_.unique) {
        for (auto first = taken.begin(); first != taken.end();) {
            auto end = first + 1;
            while (end != taken.end() && SameSignature(*first, *end)) {
                ++end;
            }
            std::reverse(first, end);
            first = end;
        }
    }
    std::int32_t counter = recordCounter_;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (accepted[i]) {
            counter = Advance(counter, 1);
            pending_[i]->number = counter;
        } else {
            delete pending_[i];
        }
    }
    outcome.refused = static_cast<int>(pending_.size() - taken.size());
    pending_.clear();
    if (!store_.AddSortedSequence(taken)) {
        outcome.dropped = static_cast<int>(taken.size());
        for (SignatureRecord* record : taken) {
            delete record;
        }
        return outcome;
    }
    recordCounter_ = counter;
    outcome.added = static_cast<int>(taken.size());
    return outcome;
}
