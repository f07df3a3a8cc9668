#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/SignatureStore.h"

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Writes "ruvo-sig: " and the sentence to standard error; returns `status`.
int Fail(int status, const std::string& sentence);

// Says that `what` ("'out.txt'", "to standard output") could not be written
// and the system's reason for it; returns kExitFailure.
int CannotWrite(const std::string& what, int error);

// A store set up the way the organizer's main window sets it up.
std::unique_ptr<SignatureStore> NewStore();

// Validators for hexadecimal and decimal option values ("12XZ" is refused).
const CLI::Validator& HexNumber();
const CLI::Validator& DecimalNumber();

// Adds "--sort number|ep|size|title|signature" to a command.
void AddSortOption(CLI::App& command, std::string& key);

struct LoadCounts {
    int added = 0;
    int duplicates = 0;
    int rejected = 0;
};

// Reads the databases in order into the store as the organizer reads them,
// numbering each file on from the store's count. Rejected records go to
// `rejectText` in the reject-list form. False (with the error reported) when a
// file cannot be read.
bool LoadDatabases(const std::vector<std::string>& paths, SignatureStore& store, LoadCounts& counts,
                   std::string& rejectText);

// A new store holding the databases read by LoadDatabases and re-sorted by
// `sortKey` when it is not empty; null when a file cannot be read.
std::unique_ptr<SignatureStore> LoadSortedStore(const std::vector<std::string>& paths,
                                                const std::string& sortKey, LoadCounts& counts,
                                                std::string& rejectText);

// Writes the store in the database format to `outPath` (whole or not at all)
// or, when it is empty, to standard output. Returns the exit status.
int WriteDatabaseOutput(const SignatureStore& store, const std::string& outPath);

// Writes text to standard output in one piece. Returns the exit status: 0, or
// kExitFailure once it has said why the text could not be written.
int PrintOutput(const std::string& text);

// Progress on standard error, shown only when it is a terminal.
class Progress {
public:
    explicit Progress(std::string what);
    ~Progress();
    void Step(const std::string& item);

private:
    std::string what_;
    bool shown_;
    long count_ = 0;
};
