#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interchange/ImportPage.h"
#include "interchange/ImportYara.h"
#include "store/DatabaseLoad.h"
#include "store/OwningStore.h"
#include "store/RecordSortKeys.h"

// What a change listener is told: the order of the store changed, or its
// records (and maybe its order).
enum class StoreChange { Order, Records };

// What a session does around its loads; each front end sets its own.
struct StoreSessionOptions {
    // Copy each database to its backup (extension "BAK") before reading it.
    bool backupOnLoad = false;
    // Where each load lists its incomplete records (see DatabaseLoadOptions).
    std::string rejectListPath;
    // Keep a record whose signature another already holds (every record is
    // linted); otherwise it is dropped, as the organizer drops it.
    bool keepDuplicates = false;
};

// The records being worked on and what belongs to them: the database path,
// the numbering of new records, whether there are unsaved changes. Every
// change goes through here and ends with one call of the change listener.
class StoreSession {
public:
    explicit StoreSession(StoreSessionOptions options = {});
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    SignatureStore& Store() { return store_; }
    const SignatureStore& Store() const { return store_; }

    const std::string& DatabasePath() const { return databasePath_; }
    void SetDatabasePath(std::string path) { databasePath_ = std::move(path); }

    // The number a record made now gets: the store's count. Records read or
    // imported are numbered on from it; numbers are not renumbered after
    // deletions, so they need not be unique.
    std::int32_t NewRecordNumber() const { return store_.GetCount(); }

    // Whether the store holds changes no file has (made, killed, merged or
    // imported records since the last save, clear or start).
    bool HasUnsavedChanges() const { return unsavedChanges_; }

    // Called once after every change below.
    void SetChangeListener(std::function<void(StoreChange)> listener) {
        listener_ = std::move(listener);
    }

    // Reads a database into the store, numbering its records on from the
    // store's count; each rejected record is appended to `rejects` when given.
    // The store ends sorted by signature. A load is not an unsaved change.
    // The read is one item of `progress`, and a read stopped there adds nothing.
    DatabaseReadResult Load(const std::string& path, std::string* rejects = nullptr,
                            TaskProgress* progress = nullptr);
    // Writes the store; the changes are saved once it is written.
    // Throws std::bad_alloc when there is not the memory to write it.
    bool Save(const std::string& path);

    // The order records are added in.
    void SortBySignature();
    void Sort(RecordSortKey key);

    // The adding protocol: the store re-sorted by signature, then its Add; a
    // record whose signature is held already is refused and freed. True when
    // the store took it.
    bool Add(std::unique_ptr<SignatureRecord> record);
    // Takes the records at these rows (any order) out of the store and frees them.
    void Take(std::vector<int> rows);
    // The result of replacing two records by their merge.
    enum class MergeOutcome { Replaced, Duplicate, OutOfMemory };
    // The records at two different rows leave the store and their merge goes
    // in, numbered as a new record; the merge is refused when a third record
    // holds its signature. Wanting the memory for the merge, both stay.
    MergeOutcome ReplaceByMerge(int firstRow, int secondRow, const SignatureRecord& merge);
    // Imports a saved forum page, or every page of a saved site's folder.
    ImportResult ImportPage(const std::string& path);
    ImportResult ImportSavedSite(const std::string& folder, const PageObserver& observer = {});
    // Imports the records of a YARA rules file.
    YaraImportResult ImportYaraRules(const std::string& path);
    // Frees every record and starts afresh: empty, sorted by signature, nothing unsaved.
    void Clear();

private:
    void Notify(StoreChange change);
    void Changed(bool unsaved);

    StoreSessionOptions options_;
    OwningStore store_;
    std::string databasePath_;
    bool unsavedChanges_ = false;
    std::function<void(StoreChange)> listener_;
};
