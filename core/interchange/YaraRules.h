#pragma once

#include <string>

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
// The entry point is YARA's pe.entry_point, which reads PE32 and PE32+ files
// as the loader does, as the sampler and the scanner do.
std::string FormatYaraRules(const SignatureStore& store, YaraExportCounts* counts = nullptr);

// FormatYaraRules into `path`, replacing the file whole or not at all; false,
// with errno saying why, when it could not be written.
bool WriteYaraRules(const SignatureStore& store, const std::string& path,
                    YaraExportCounts* counts = nullptr);
