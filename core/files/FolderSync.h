#pragma once

// Makes a folder's entries durable: fsync of a descriptor open on it; 0, or
// -1 with errno set. The call can be replaced (by a test that watches the
// flushes), and the previous one comes back.
int SyncFolder(int folder);
using FolderSyncCall = int (*)(int folder);
FolderSyncCall ReplaceFolderSync(FolderSyncCall call);
