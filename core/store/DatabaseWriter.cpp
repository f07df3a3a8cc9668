/*
 * Hands one per-record formatter to three store-writing routines, whose destinations are a path,
 * an open descriptor and a string, so the record layout stays in AppendRecordBlock alone.
 */
#include "store/DatabaseWriter.h"

#include "store/DatabaseFormat.h"
#include "store/StoreFileWriter.h"

namespace {

void FormatRecord(std::string& out, const SignatureRecord& record, int) {
    AppendRecordBlock(out, record);
}

}  // namespace

bool SaveDatabase(const std::string& path, const SignatureStore& store) {
    return WriteStoreFile(path, store, "", FormatRecord, "");
}

bool WriteDatabaseTo(int fd, const SignatureStore& store) {
    return WriteStoreTo(fd, store, "", FormatRecord, "");
}

std::string FormatDatabase(const SignatureStore& store) {
    return FormatStoreText(store, "", FormatRecord, "");
}
