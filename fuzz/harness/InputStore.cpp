#include "harness/InputStore.h"

#include "harness/ScratchFolder.h"
#include "support/TempDir.h"

namespace {

DatabaseReadOptions InputOptions(std::function<void(std::string_view)> rejectSink,
                                 std::size_t pieces) {
    DatabaseReadOptions options;
    options.rejectSink = std::move(rejectSink);
    options.pieces = pieces;
    return options;
}

}  // namespace

DatabaseReadResult ReadDatabaseInput(std::string_view bytes, SignatureStore& store,
                                     std::int32_t& recordCounter,
                                     std::function<void(std::string_view)> rejectSink,
                                     std::size_t pieces) {
    return ReadDatabaseBytes(bytes, store, recordCounter,
                             InputOptions(std::move(rejectSink), pieces));
}

DatabaseReadResult ReadDatabaseFileInput(std::string_view bytes, SignatureStore& store,
                                         std::int32_t& recordCounter,
                                         std::function<void(std::string_view)> rejectSink,
                                         std::size_t pieces) {
    const std::string path = ScratchFolder() + "/input.txt";
    WriteFile(path, bytes);
    return ReadDatabase(path, store, recordCounter, InputOptions(std::move(rejectSink), pieces));
}

std::vector<RecordRow> StoreRows(const SignatureStore& store) {
    std::vector<RecordRow> rows;
    rows.reserve(static_cast<std::size_t>(store.GetCount()));
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& record = *store.GetAt(i);
        // Title, signature and comment are copied into new strings, so no row points into the
        // store.
        rows.push_back({record.number, record.epOnly, std::string(record.Title()),
                        std::string(record.Signature()), std::string(record.Comment())});
    }
    return rows;
}
