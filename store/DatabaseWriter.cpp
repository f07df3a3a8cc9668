#include "store/DatabaseWriter.h"

#include "store/AtomicFileWriter.h"
#include "store/DatabaseFormat.h"

bool SaveDatabase(const std::string& path, const SignatureStore& store) {
    AtomicFileWriter file(path);
    if (!file.Open()) {
        return false;
    }
    std::string block;
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord* record = store.GetAt(i);
        if (record == nullptr) {
            continue;
        }
        block.clear();
        AppendRecordBlock(block, *record);
        file.Write(block);
    }
    return file.Commit();
}
