#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/SignatureStore.h"

// A store set up the way the organizer's main window sets it up.
std::unique_ptr<SignatureStore> NewStore();

struct LoadCounts {
    int added = 0;
    int duplicates = 0;
    int rejected = 0;
    int discarded = 0;                // records with a broken signature or ep_only line
    int malformed = 0;                // of those rejected, records too long or holding a NUL byte
    std::vector<std::string> faults;  // what is wrong with each of those, after its title
};

// Reads the databases in order into the store as the organizer reads them,
// numbering each file on from the store's count. Rejected records go to
// `rejectText` in the reject-list form. False (with the error reported) when a
// file cannot be read.
bool LoadDatabases(const std::vector<std::string>& paths, SignatureStore& store, LoadCounts& counts,
                   std::string& rejectText);

// A new store holding the databases read by LoadDatabases and re-sorted by
// the sort key named `sortKey` when there is one; null when a file cannot be
// read.
std::unique_ptr<SignatureStore> LoadSortedStore(const std::vector<std::string>& paths,
                                                const std::string& sortKey, LoadCounts& counts,
                                                std::string& rejectText);
