#pragma once

#include <string>

#include "files/AtomicFileWriter.h"
#include "store/SignatureStore.h"

enum class ExportFormat { None = 0, Orvik = 1, Brisk = 2, Dnl = 3, Kv = 4, Fenwick = 5, Yara = 6 };

// The name of the file a format writes, or empty for None and Fenwick.
std::string ExportFileName(ExportFormat format);

// Writes every record of the store, in its current order, into the format's
// file in `folder` (empty: the current directory), replacing the file whole;
// a link planted under the format's name is replaced, never written through.
// Nothing for None and Fenwick (errno EINVAL). True when the file was written;
// otherwise errno says why.
bool WriteExport(ExportFormat format, const SignatureStore& store, const std::string& folder);
// The same into the file `path`; `links` says whether a link at `path` is followed.
bool WriteExportFile(ExportFormat format, const SignatureStore& store, const std::string& path,
                     AtomicFileWriter::Links links = AtomicFileWriter::Links::Follow);

// The bytes WriteExport writes for the store, in memory; empty for None and Fenwick.
std::string FormatExport(ExportFormat format, const SignatureStore& store);
