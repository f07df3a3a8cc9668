#include "store/StoreBatchAdder.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

#include "store/RecordComparators.h"
#include "store/RecordSortKeys.h"
#include "store/SignatureOrderMerge.h"
#include "tasks/SharedWork.h"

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
    : store_(store), recordCounter_(recordCounter), exceptionsAtStart_(std::uncaught_exceptions()) {
    SortStore(store_, RecordSortKey::Signature);
}

StoreBatchAdder::~StoreBatchAdder() {
    // Left by an exception (memory run out), the batch is a part read only:
    // the store stays as it was.
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
        FreePending();
    } else {
        Commit();
    }
}

void StoreBatchAdder::Add(std::unique_ptr<SignatureRecord> record) {
    pending_.push_back(record.get());
    record.release();
}

void StoreBatchAdder::AddRead(LargeVector<SignatureRecord*>& records, SignatureOrder bySignature) {
    CloseRun();
    runs_.reserve(runs_.size() + 1);
    pending_.insert(pending_.end(), records.begin(), records.end());
    runs_.push_back({pending_.size(), std::move(bySignature)});
    records.clear();
}

void StoreBatchAdder::CloseRun() {
    const std::size_t begin = runs_.empty() ? 0 : runs_.back().end;
    if (pending_.size() > begin) {
        runs_.push_back({pending_.size(), {}});
    }
}

// The runs' orders merged in reading order, their places counted from the
// first pending record.
SignatureOrder StoreBatchAdder::MergedBySignature() {
    CloseRun();
    std::vector<SignatureOrder> orders(runs_.size());
    ForEachShared(runs_.size(), 1, 0, [&](std::size_t i) {
        const std::size_t begin = i == 0 ? 0 : runs_[i - 1].end;
        SignatureOrder& order = runs_[i].bySignature;
        if (order.records.size() != runs_[i].end - begin) {
            order = OrderBySignature(pending_.data() + begin, runs_[i].end - begin);
        }
        for (std::uint32_t& place : order.places) {
            place += static_cast<std::uint32_t>(begin);
        }
        orders[i] = std::move(order);
    });
    runs_.clear();
    return MergeSignatureOrders(orders);
}

void StoreBatchAdder::FreePending() {
    for (SignatureRecord* record : pending_) {
        delete record;
    }
    pending_.clear();
    runs_.clear();
}

std::vector<std::uint8_t> StoreBatchAdder::Accepted(const SignatureOrder& bySignature) const {
    std::vector<std::uint8_t> accepted(pending_.size(), store_.unique ? 0 : 1);
    if (!store_.unique) {
        return accepted;
    }
    // The sort is stable, so each run of equal signatures is in reading
    // order: its first record goes in unless the store holds its signature.
    // The order is cut for the cores only where prefixes change, so no run
    // is cut.
    const LargeVector<SignatureRecord*>& records = bySignature.records;
    const std::size_t count = records.size();
    const unsigned threads = ThreadsFor(count / 16384);
    const auto cutNear = [&](std::size_t at) {
        while (at > 0 && at < count && bySignature.prefixes[at] == bySignature.prefixes[at - 1]) {
            ++at;
        }
        return at;
    };
    ForEachShared(threads, 1, threads, [&](std::size_t part) {
        const std::size_t stop = cutNear(count * (part + 1) / threads);
        for (std::size_t first = cutNear(count * part / threads); first < stop;) {
            std::size_t end = first + 1;
            while (end < count && bySignature.prefixes[end] == bySignature.prefixes[first] &&
                   SameSignature(records[first], records[end])) {
                ++end;
            }
            if (store_.FindKey(records[first], nullptr) == nullptr) {
                accepted[bySignature.places[first]] = 1;
            }
            first = end;
        }
    });
    return accepted;
}

StoreBatchAdder::Outcome StoreBatchAdder::Commit() {
    Outcome outcome;
    if (pending_.empty()) {
        return outcome;
    }
    SignatureOrder bySignature;
    std::vector<std::uint8_t> accepted;
    LargeVector<SignatureRecord*> taken;
    try {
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
                accepted[i] = 0;
            } else if (accepted[i]) {
                --room;
            }
        }
    }
    for (std::size_t i = 0; i < bySignature.records.size(); ++i) {
        if (accepted[bySignature.places[i]]) {
            taken.push_back(bySignature.records[i]);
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
