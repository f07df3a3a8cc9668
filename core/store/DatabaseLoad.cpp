#include "store/DatabaseLoad.h"

#include <unistd.h>

#include <new>

#include "files/AtomicFileWriter.h"
#include "files/FileIdentity.h"
#include "store/DatabaseBackup.h"

namespace {

// The list replaces the old one whole, once the read is over, or the old one
// goes when nothing was rejected. The records are in the store by now: a list
// that cannot be had for want of memory is as one that cannot be created.
void WriteRejectList(const std::string& path, bool anyRejected, std::string_view text) {
    if (!anyRejected) {
        ::unlink(path.c_str());
        return;
    }
    try {
        AtomicFileWriter rejects(path, AtomicFileWriter::Links::Replace);
        if (rejects.Open()) {
            rejects.Write(text);
            rejects.Commit();
        }
    } catch (const std::bad_alloc&) {
        // Counted and reported all the same.
    }
}

}  // namespace

DatabaseReadResult LoadDatabaseFile(const std::string& path, SignatureStore& store,
                                    std::int32_t& recordCounter,
                                    const DatabaseLoadOptions& options) {
    if (path.empty()) {
        return {};
    }
    try {
        if (options.backup) {
            CopyToBackup(path);
        }
        // A list named as the database being read would replace it, or remove it when nothing
        // is rejected.
        const bool listRejects =
            !options.rejectListPath.empty() && !SameFile(options.rejectListPath, path);
        std::string listed;
        DatabaseReadOptions read;
        read.pieces = options.pieces;
        read.progress = options.progress;
        if (listRejects || options.rejects != nullptr) {
            read.rejectSink = [&](std::string_view block) {
                if (listRejects) {
                    listed.append(block);
                }
                if (options.rejects != nullptr) {
                    options.rejects->append(block);
                }
            };
        }
        const DatabaseReadResult result = ReadDatabase(path, store, recordCounter, read);
        if (listRejects && result.opened && !result.outOfMemory && !result.stopped) {
            WriteRejectList(options.rejectListPath, result.anyRejected, listed);
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Before the read, or in it: the store and the counter are as they were.
        DatabaseReadResult result;
        result.opened = true;
        result.outOfMemory = true;
        return result;
    }
}
