#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/DatabaseLoad.h"
#include "store/OwningStore.h"
#include "store/SignatureStore.h"
#include "support/TempDir.h"

// A store's records as "number|ep|title|signature|comment" lines, in store order.
std::vector<std::string> StoreRows(const SignatureStore& store);

// A store that frees its records, in a temporary folder that is the current
// directory (where the reject list goes) for the test's lifetime.
class StoreFixture : public ::testing::Test {
protected:
    // Writes `content` to `name` in the folder and reads it into the store.
    DatabaseReadResult Load(std::string_view content, const std::string& name = "userdb.txt");
    DatabaseReadResult ReadPath(const std::string& path);

    SignatureRecord* Add(std::string_view title, std::string_view signature, bool epOnly = false);

    std::vector<std::string> Rows() const { return StoreRows(store_); }

    TempDir dir_;
    CurrentDirectory inDir_{dir_.Path()};
    OwningStore store_;
    std::int32_t recordCounter_ = 0;
};
