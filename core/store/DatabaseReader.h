#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/SignatureStore.h"
#include "tasks/TaskProgress.h"

struct DatabaseReadOptions {
    // Given each rejected record in the reject-list form, in reading order.
    std::function<void(std::string_view block)> rejectSink;
    // How many pieces the file is read in, each on a thread of its own; 0
    // chooses by its size and the cores. The result never depends on it.
    std::size_t pieces = 0;
    // The file is one item: started with its path, finished with its bytes.
    // Once it is asked to stop the read ends early and adds nothing.
    TaskProgress* progress = nullptr;
};

struct DatabaseReadResult {
    bool opened = false;  // the file was read; the store is now sorted by signature
    bool anyRejected = false;
    int added = 0;       // records that went into the store
    int duplicates = 0;  // records dropped because their signature was already stored
    int rejected = 0;    // records without an ep_only line, or with a fault
    // Of those rejected, each record whose title or signature is longer than
    // the record holds or holds a NUL byte: its title (cut short) and what is
    // wrong with it.
    std::vector<std::string> faults;
    int discarded = 0;  // records with a broken signature or ep_only line
    // Memory ran out: nothing was added and the counter is as it was.
    bool outOfMemory = false;
    // Asked to stop: nothing was added and the counter is as it was.
    bool stopped = false;
};

// Adds the records of a database file to the store, numbering them on from
// `recordCounter`. The store ends sorted by signature text; a record whose
// signature is already stored (apart from letter case) is dropped and gives
// its number back. The result is the same as adding the records one by one.
DatabaseReadResult ReadDatabase(const std::string& path, SignatureStore& store,
                                std::int32_t& recordCounter,
                                const DatabaseReadOptions& options = {});

// The same for the bytes of a database already in memory (`opened` is always set).
DatabaseReadResult ReadDatabaseBytes(std::string_view bytes, SignatureStore& store,
                                     std::int32_t& recordCounter,
                                     const DatabaseReadOptions& options = {});
