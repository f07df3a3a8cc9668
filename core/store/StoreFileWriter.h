#pragma once

#include <string>
#include <string_view>

#include "files/AtomicFileWriter.h"
#include "store/SignatureStore.h"

// Formats one record into `out`; n is its position in the store counted from 1.
using RecordFormatter = void (*)(std::string& out, const SignatureRecord& record, int n);

// Writes a header, every record of the store in its current order, and a
// trailer to `path`, replacing the file whole or not at all. False, with errno
// saying why, when the file could not be written (the old one then stays as it
// was). `links` says whether a link at `path` is followed.
bool WriteStoreFile(const std::string& path, const SignatureStore& store, std::string_view header,
                    RecordFormatter format, std::string_view trailer,
                    AtomicFileWriter::Links links = AtomicFileWriter::Links::Follow);

// Writes the same bytes to the open descriptor `fd` (a pipe, say), which
// stays open, in large blocks as they are formatted. False, with errno saying
// why, when a write failed.
bool WriteStoreTo(int fd, const SignatureStore& store, std::string_view header,
                  RecordFormatter format, std::string_view trailer);

// The bytes WriteStoreFile writes, in memory.
std::string FormatStoreText(const SignatureStore& store, std::string_view header,
                            RecordFormatter format, std::string_view trailer);
