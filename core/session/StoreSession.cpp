/*
 * Carries out each change to the store and keeps the unsaved flag and the listener in step with
 * it. Changes to the records end in Changed, which may raise the flag and then notifies; a mere
 * reordering goes straight to Notify and leaves the flag alone. Records are added to a store just
 * sorted by signature, and ownership passes to it only once it has accepted them.
 */
#include "session/StoreSession.h"

#include <algorithm>
#include <functional>
#include <new>

#include "store/DatabaseWriter.h"

StoreSession::StoreSession(StoreSessionOptions options) : options_(std::move(options)) {
    store_.unique = !options_.keepDuplicates;
}

void StoreSession::Notify(StoreChange change) {
    if (listener_) {
        listener_(change);
    }
}

// Can raise the flag but not lower it: passing false keeps earlier unsaved changes, as a load
// needs. Save and Clear lower it themselves.
void StoreSession::Changed(bool unsaved) {
    unsavedChanges_ = unsavedChanges_ || unsaved;
    Notify(StoreChange::Records);
}

DatabaseReadResult StoreSession::Load(const std::string& path, std::string* rejects,
                                      TaskProgress* progress) {
    DatabaseLoadOptions load;
    load.progress = progress;
    load.backup = options_.backupOnLoad;
    load.rejectListPath = options_.rejectListPath;
    load.rejects = rejects;
    std::int32_t recordCounter = NewRecordNumber();
    const DatabaseReadResult result = LoadDatabaseFile(path, store_, recordCounter, load);
    // A read that did not open or was stopped is not announced to the listener.
    if (result.opened && !result.stopped) {
        Changed(false);
    }
    return result;
}

bool StoreSession::Save(const std::string& path) {
    // A failed write leaves the flag as it was, so the changes still count as unsaved.
    if (!SaveDatabase(path, store_)) {
        return false;
    }
    unsavedChanges_ = false;
    return true;
}

void StoreSession::SortBySignature() {
    Sort(RecordSortKey::Signature);
}

void StoreSession::Sort(RecordSortKey key) {
    SortStore(store_, key);
    Notify(StoreChange::Order);
}

bool StoreSession::Add(std::unique_ptr<SignatureRecord> record) {
    SortStore(store_, RecordSortKey::Signature);
    // The store gets a bare pointer while the unique_ptr still owns the record, so a refused one
    // is freed on return.
    if (store_.Add(record.get()) < 0) {
        // Refused, but sorted all the same.
        Notify(StoreChange::Order);
        return false;
    }
    // Given up before the listener runs; if that threw, the record would be freed here while the
    // store still held it.
    record.release();
    Changed(true);
    return true;
}

// The rows must differ, because the next record slides into a row just taken. With rows 2 and 5, 5
// goes first; after taking 2, the other would have moved to 4.
void StoreSession::Take(std::vector<int> rows) {
    // From the last, so that the rows still to go keep their places.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    bool taken = false;
    for (const int row : rows) {
        // TakeAt stands left of the ||, so it runs for each row; on the right it would be skipped
        // once one was taken.
        taken = store_.TakeAt(row) != nullptr || taken;
    }
    if (taken) {
        Changed(true);
    }
}

StoreSession::MergeOutcome StoreSession::ReplaceByMerge(int firstRow, int secondRow,
                                                        const SignatureRecord& merge) {
    // Made before the two leave, so that wanting memory loses neither.
    std::unique_ptr<SignatureRecord> record(new (std::nothrow) SignatureRecord(merge));
    if (!record) {
        return MergeOutcome::OutOfMemory;
    }
    // The higher row goes first, as taking the lower would shift it.
    store_.TakeAt(std::max(firstRow, secondRow));
    store_.TakeAt(std::min(firstRow, secondRow));
    // The copy brought the byte count and number of `merge` along; both are set anew, the number
    // from the store's count without the two.
    record->byteCount = SignatureRecord::ByteCountOf(record->Signature().size());
    record->number = NewRecordNumber();
    SortStore(store_, RecordSortKey::Signature);
    const bool added = store_.Add(record.get()) >= 0;
    if (added) {
        record.release();
    }
    // Told even when the merge was refused: the two records have left the store by then.
    Changed(true);
    return added ? MergeOutcome::Replaced : MergeOutcome::Duplicate;
}

ImportResult StoreSession::ImportPage(const std::string& path) {
    std::int32_t recordCounter = NewRecordNumber();
    // The leading :: is needed, since the plain name would find this member function instead.
    const ImportResult result = ::ImportPage(store_, recordCounter, path);
    Changed(result.added > 0);
    return result;
}

ImportResult StoreSession::ImportSavedSite(const std::string& folder,
                                           const PageObserver& observer) {
    std::int32_t recordCounter = NewRecordNumber();
    const ImportResult result = ::ImportSavedSite(store_, recordCounter, folder, observer);
    Changed(result.added > 0);
    return result;
}

YaraImportResult StoreSession::ImportYaraRules(const std::string& path) {
    std::int32_t recordCounter = NewRecordNumber();
    const YaraImportResult result = ::ImportYaraRules(store_, recordCounter, path);
    Changed(result.added > 0);
    return result;
}

void StoreSession::Clear() {
    store_.DeleteAll();
    ResetStore(store_);
    // Lowered before Changed, so the listener already sees a session with nothing unsaved.
    unsavedChanges_ = false;
    Changed(false);
}
