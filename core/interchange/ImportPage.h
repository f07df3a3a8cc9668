#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/SignatureStore.h"
#include "store/StoreBatchAdder.h"

struct ImportResult {
    int pages = 0;       // files that could be read
    int added = 0;       // records that went into the store
    int duplicates = 0;  // complete records refused as already stored
    // Complete records refused because a title or signature is longer than
    // the record holds, or held a NUL byte.
    int malformed = 0;
    // Memory ran out: nothing was added and the counter is as it was.
    bool outOfMemory = false;
};

// Adds every complete record of a page saved from the forum to the store,
// numbering them on from `recordCounter`; duplicates are refused silently and
// give their number back. The store ends sorted by signature.
ImportResult ImportPage(SignatureStore& store, std::int32_t& recordCounter,
                        const std::string& path);

// Told the name of each page before it is read.
using PageObserver = std::function<void(const std::string& name)>;

// ImportPage for every entry of a folder that is not a folder, in the order
// the file system lists them; subfolders are not entered.
ImportResult ImportSavedSite(SignatureStore& store, std::int32_t& recordCounter,
                             const std::string& folder, const PageObserver& observer = {});

// The title decoding of a saved page: "&#NN;" references, "&gt;" and doubled
// hyphens. The whole line is decoded: a title longer than a record holds is
// refused by the import, never stored cut.
std::string DecodePageTitle(std::string_view line);

// The signature decoding of a saved page: "&nbsp;" and the character after it
// become one blank.
std::string DecodePageSignature(std::string_view text);
