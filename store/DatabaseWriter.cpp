/*
 * Writes a signature store to a path through WriteStoreFile, with a callback that formats a record
 * using AppendRecordBlock.
 */
#include "store/DatabaseWriter.h"

#include "store/DatabaseFormat.h"
#include "store/StoreFileWriter.h"

bool SaveDatabase(const std::string& path, const SignatureStore& store) {
    return WriteStoreFile(
        path, store, "",
        [](std::string& out, const SignatureRecord& record, int) {
            AppendRecordBlock(out, record);
        },
        "");
}
