#pragma once

#include <string>

// The database path with the extension of its last component replaced by
// "BAK": "dir/userdb.txt" gives "dir/userdb.BAK", "userdb" gives "userdb.BAK".
std::string BackupPathFor(const std::string& databasePath);

// Copies the database to its backup path, replacing an older backup, unless
// the two name the same file. False when no copy was made.
bool CopyToBackup(const std::string& databasePath);
