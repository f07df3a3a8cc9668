#pragma once

#include <string>

#include "store/SignatureStore.h"

// Writes the store in the database format to `outPath` (whole or not at all)
// or, when it is empty, to standard output. Returns the exit status.
int WriteDatabaseOutput(const SignatureStore& store, const std::string& outPath);

// Writes text to standard output in one piece (on a terminal, with the bytes
// that are not valid UTF-8 or are control characters escaped). Returns the exit status: 0, or
// kExitFailure once it has said why the text could not be written.
int PrintOutput(const std::string& text);
