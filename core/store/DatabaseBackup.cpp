/*
 * Copies a database, 64 KiB at a time, to a file beside it with the extension BAK. The copy goes
 * through an AtomicFileWriter and is committed only once the source has been read to its end; a
 * failure before that returns without committing.
 */
#include "store/DatabaseBackup.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "files/FileIdentity.h"
#include "files/UniqueFd.h"

std::string BackupPathFor(const std::string& databasePath) {
    const std::size_t slash = databasePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = databasePath.rfind('.');
    // A dot in a folder's name is no extension: "my.dir/userdb" has its dot at 2 and its name from
    // 7, so it gives "my.dir/userdb.BAK".
    if (dot == std::string::npos || dot < nameStart) {
        dot = databasePath.size();
    }
    return databasePath.substr(0, dot) + ".BAK";
}

bool CopyToBackup(const std::string& databasePath) {
    const std::string backupPath = BackupPathFor(databasePath);
    // A database itself named "userdb.BAK" is its own backup path.
    if (SameFile(databasePath, backupPath)) {
        return false;
    }
    const UniqueFd source = OpenRegularFileForReading(databasePath.c_str());
    if (!source.IsValid()) {
        return false;
    }
    // The backup's name is ours, not the user's: a link there is replaced, never written through.
    AtomicFileWriter backup(backupPath, AtomicFileWriter::Links::Replace);
    if (!backup.Open()) {
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer.data(), buffer.size());
        // A signal came before any byte was read; the same read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return backup.Commit();
        }
        backup.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}
