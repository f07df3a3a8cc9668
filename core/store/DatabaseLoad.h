#pragma once

#include <cstdint>
#include <string>

#include "store/DatabaseReader.h"

// What a load does around the read of a database file.
struct DatabaseLoadOptions {
    // Copy the file to its backup path (extension "BAK") before reading it.
    bool backup = false;
    // Where incomplete records are listed; recreated at every load and removed
    // again when nothing was rejected. A link of that name is replaced, never
    // written through, and a list named as the database is never written.
    // Empty: no list. Untouched when the file could not be read, memory ran
    // out or the read was stopped.
    std::string rejectListPath;
    // Each rejected record in the reject-list form is appended here when set.
    std::string* rejects = nullptr;
    // As DatabaseReadOptions::pieces and ::progress.
    std::size_t pieces = 0;
    TaskProgress* progress = nullptr;
};

// ReadDatabase with the backup before it and the reject list after it.
DatabaseReadResult LoadDatabaseFile(const std::string& path, SignatureStore& store,
                                    std::int32_t& recordCounter,
                                    const DatabaseLoadOptions& options);
