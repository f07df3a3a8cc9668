/*
 * Sends folder flushes through one atomic function pointer, which starts as fsync and returns to
 * it on null.
 */
#include "files/FolderSync.h"

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<FolderSyncCall> folderSync{::fsync};

}  // namespace

int SyncFolder(int folder) {
    return folderSync.load()(folder);
}

FolderSyncCall ReplaceFolderSync(FolderSyncCall call) {
    return folderSync.exchange(call != nullptr ? call : ::fsync);
}
