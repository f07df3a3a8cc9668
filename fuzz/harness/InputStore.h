#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/DatabaseReader.h"
#include "store/OwningStore.h"

// Reads a database held in memory into the store, without a backup or a
// reject list; each rejected record's block goes to `rejectSink` when given.
// `pieces` as DatabaseReadOptions has it (0: as the size and cores choose).
DatabaseReadResult ReadDatabaseInput(std::string_view bytes, SignatureStore& store,
                                     std::int32_t& recordCounter,
                                     std::function<void(std::string_view)> rejectSink = {},
                                     std::size_t pieces = 0);

// The same through a file of the scratch folder holding the bytes, which
// records may keep their texts in.
DatabaseReadResult ReadDatabaseFileInput(std::string_view bytes, SignatureStore& store,
                                         std::int32_t& recordCounter,
                                         std::function<void(std::string_view)> rejectSink = {},
                                         std::size_t pieces = 0);

struct RecordRow {
    std::int32_t number = 0;
    std::uint8_t epOnly = 0;
    std::string title;
    std::string signature;
    std::string comment;

    bool operator==(const RecordRow&) const = default;
};

// Every record of the store, in store order.
std::vector<RecordRow> StoreRows(const SignatureStore& store);
