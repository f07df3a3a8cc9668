#pragma once

#include <span>
#include <string>
#include <string_view>

#include "files/AtomicFileWriter.h"
#include "store/SignatureStore.h"

enum class ExportFormat { None = 0, Orvik = 1, Brisk = 2, Dnl = 3, Kv = 4, Fenwick = 5, Yara = 6 };

// One format an export can write, as every front end knows it.
struct ExportFormatEntry {
    ExportFormat format;
    const char* name;      // what `ruvo-sig export --format` takes
    const char* fileName;  // written in the chosen folder
    // The whole file, and the same bytes in memory.
    bool (*writeFile)(const SignatureStore& store, const std::string& path,
                      AtomicFileWriter::Links links);
    std::string (*text)(const SignatureStore& store);
};

// Every format with a writer, in the order `ruvo-sig export --help` lists them.
std::span<const ExportFormatEntry> ExportFormats();
// The entry of a format, or of a name; null for None, Fenwick and unknown names.
const ExportFormatEntry* FindExportFormat(ExportFormat format);
const ExportFormatEntry* FindExportFormat(std::string_view name);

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
