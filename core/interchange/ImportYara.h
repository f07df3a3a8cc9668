#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interchange/YaraLexer.h"
#include "store/SignatureStore.h"

struct YaraRefusal {
    std::string rule;
    YaraPlace at;
    std::string reason;
};

struct YaraImportResult {
    // Empty when the file was read and is YARA; else why nothing of it was
    // imported: it could not be read, or it does not parse (`problemAt` says
    // where; line 0 when there is no place).
    std::string problem;
    YaraPlace problemAt{0, 0};
    int rulesImported = 0;  // rules that gave records, duplicates or not
    std::vector<YaraRefusal> refused;
    int added = 0;       // records that went into the store
    int duplicates = 0;  // records refused as already stored
    // Memory ran out: nothing was added and the counter is as it was.
    bool outOfMemory = false;
};

// Adds the records of the YARA rules file at `path` (RecordsOfYaraRule) to the
// store, numbering them on from `recordCounter`; duplicates are refused and
// give their number back. The file is judged by YARA's own compiler first: a
// file it refuses, or which ParseYaraSource cannot read, adds nothing. The
// store ends sorted by signature.
YaraImportResult ImportYaraRules(SignatureStore& store, std::int32_t& recordCounter,
                                 const std::string& path);

// "rules imported, refused" and the records they gave, in one line.
std::string YaraImportSummary(const YaraImportResult& result);
