#pragma once

#include <string>

#include "store/SignatureStore.h"

// Writes every record of the store, in its current order, as a database file.
// The file is replaced whole or not at all: false (and the old file intact)
// when it could not be written, with errno saying why.
bool SaveDatabase(const std::string& path, const SignatureStore& store);

// The bytes SaveDatabase writes, to the open descriptor `fd` (left open) as
// they are formatted; false, with errno saying why, when a write failed.
bool WriteDatabaseTo(int fd, const SignatureStore& store);

// The bytes SaveDatabase writes, in memory.
std::string FormatDatabase(const SignatureStore& store);
