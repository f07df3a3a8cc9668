#pragma once

#include <string>

#include "files/AtomicFileWriter.h"
#include "store/SignatureStore.h"

struct YaraExportCounts {
    int rules = 0;    // records written as rules
    int skipped = 0;  // records whose signature is not valid, written as comments
};

// Every record of the store, in its current order, as one YARA rule: an
// identifier from its number and title, the title line and the record's
// facts as meta, its signature as a hex string without its leading and
// trailing "??" bytes, which the condition counts instead (an ep_only record
// must stand at the entry point). A record whose signature is not valid
// becomes a comment naming it.
//
// The entry point is YARA's pe.entry_point. It reads PE32 and PE32+ files as
// the sampler and the scanner do, but for crafted ones: where sections
// overlap it takes the last that starts at or below the entry point, it
// bounds a section by its raw size, and it rounds a raw pointer down to the
// file alignment where that is below 0x200.
std::string FormatYaraRules(const SignatureStore& store, YaraExportCounts* counts = nullptr);

// FormatYaraRules into `path`, replacing the file whole or not at all; false,
// with errno saying why, when it could not be written. `links` says whether a
// link at `path` is followed.
bool WriteYaraRules(const SignatureStore& store, const std::string& path,
                    YaraExportCounts* counts = nullptr,
                    AtomicFileWriter::Links links = AtomicFileWriter::Links::Follow);
