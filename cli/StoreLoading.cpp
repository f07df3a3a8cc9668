/*
 * Fills a store from a list of databases, adding up the counts of every file and collecting the
 * rejected records as text. Loading stops at the first file that fails, after the error has been
 * reported.
 */
#include "cli/StoreLoading.h"

#include <cstdint>
#include <optional>

#include "cli/Failure.h"
#include "store/DatabaseReader.h"
#include "store/OwningStore.h"
#include "store/RecordSortKeys.h"

std::unique_ptr<SignatureStore> NewStore() {
    auto store = std::make_unique<OwningStore>();
    return store;
}

bool LoadDatabases(const std::vector<std::string>& paths, SignatureStore& store, LoadCounts& counts,
                   std::string& rejectText) {
    DatabaseReadOptions options;
    // Appends to the caller's string, so the rejected records of all the files end up there in
    // reading order.
    options.rejectSink = [&rejectText](std::string_view block) { rejectText.append(block); };
    for (const std::string& path : paths) {
        // Taken afresh for each file: if the first leaves 120 records in the store, the second
        // starts from 120.
        std::int32_t recordCounter = store.GetCount();
        const DatabaseReadResult result = ReadDatabase(path, store, recordCounter, options);
        if (!result.opened) {
            Fail(kExitFailure,
                 "cannot read the database '" + path + "'; check that it names a readable file.");
            return false;
        }
        if (result.outOfMemory) {
            Fail(kExitFailure,
                 "not enough memory to read the database '" + path + "'; nothing was written.");
            return false;
        }
        // Added to what the caller passed in, so start with a fresh LoadCounts to get the figures
        // of one load.
        counts.added += result.added;
        counts.duplicates += result.duplicates;
        counts.rejected += result.rejected;
        counts.discarded += result.discarded;
        counts.faults.insert(counts.faults.end(), result.faults.begin(), result.faults.end());
    }
    return true;
}

std::unique_ptr<SignatureStore> LoadSortedStore(const std::vector<std::string>& paths,
                                                const std::string& sortKey, LoadCounts& counts,
                                                std::string& rejectText) {
    auto store = NewStore();
    if (!LoadDatabases(paths, *store, counts, rejectText)) {
        // Drops the store along with whatever earlier files had put into it.
        return nullptr;
    }
    // A name that matches no sort key is no error; the records then keep the order they were read
    // in.
    if (const std::optional<RecordSortKey> key = SortKeyNamed(sortKey)) {
        SortStore(*store, *key);
    }
    return store;
}
