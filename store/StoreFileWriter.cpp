/*
 * Writes a store as header, one formatted block a record and trailer through an AtomicFileWriter,
 * whose Commit decides the result.
 */
#include "store/StoreFileWriter.h"

#include "files/AtomicFileWriter.h"

bool WriteStoreFile(const std::string& path, const SignatureStore& store, std::string_view header,
                    RecordFormatter format, std::string_view trailer) {
    AtomicFileWriter file(path);
    if (!file.Open()) {
        return false;
    }
    file.Write(header);
    std::string block;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record == nullptr) {
            continue;
        }
        block.clear();
        // A null slot still uses up its position: after one at index 0 the next record is number
        // 2.
        format(block, *record, i + 1);
        file.Write(block);
    }
    file.Write(trailer);
    return file.Commit();
}
