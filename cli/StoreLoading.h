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
    int discarded = 0;  // records with a broken signature or ep_only line
    // Of those rejected, each record too long or holding a NUL byte: its title
    // and what is wrong with it.
    std::vector<std::string> faults;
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
