#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "files/AtomicFileWriter.h"
#include "session/StoreSession.h"

// What the databases a command read held beyond the records it took.
struct LoadCounts {
    int added = 0;
    int duplicates = 0;
    int rejected = 0;
    int discarded = 0;  // records with a broken signature or ep_only line
    // Of those rejected, each record too long or holding a NUL byte: its title
    // and what is wrong with it.
    std::vector<std::string> faults;
};

// A command that works on databases: it reads them once into its session, as
// the organizer reads them, with the options every such command shares.
class DatabaseCommand : public Command {
protected:
    explicit DatabaseCommand(StoreSessionOptions options = {}) : session_(std::move(options)) {}

    // "--sort number|ep|size|title|signature": the order OpenDatabases leaves.
    void AddSortOption(CLI::App& command);
    // "--reject FILE": where the records the read rejected are listed.
    void AddRejectOption(CLI::App& command);

    // Reads the databases in order into the session, each numbered on from
    // the store's count, then sorts by --sort when given. False (with the
    // error reported) when a file cannot be read.
    bool OpenDatabases(const std::vector<std::string>& paths);
    // A session of its own holding one more database (an older one to
    // compare with); null, reported, when it cannot be read.
    // Each rejected block in the reject-list form is appended to `rejects` when given.
    static std::unique_ptr<StoreSession> OpenOther(const std::string& path,
                                                   std::string* rejects = nullptr);
    // The same for a database that must come through whole, as one a merge
    // rewrites: a file that holds bytes but no record, blocks that are not
    // read as records, or records whose signature another holds, is refused
    // too (null, reported).
    static std::unique_ptr<StoreSession> OpenWhole(const std::string& path);

    // The reject list, when --reject names one: checked against the files
    // read and written (`written` may be standard output), staged before the
    // output is written and committed after it, so that a run failing on
    // either leaves no new file, short of that last rename failing. Each
    // returns 0 or the exit status of the failure, reported.
    int CheckRejectListPlace(const std::vector<std::string>& read, const std::string& written);
    int StageRejectList();
    int CommitRejectList();

    StoreSession& Session() { return session_; }
    SignatureStore& Store() { return session_.Store(); }
    const LoadCounts& Counts() const { return counts_; }

private:
    // Adds a read's counts to `counts`, or reports why it failed and returns false.
    static bool Tally(const DatabaseReadResult& result, const std::string& path,
                      LoadCounts& counts);
    int CannotWriteRejectList() const;

    StoreSession session_;
    LoadCounts counts_;
    std::string rejects_;
    std::string sort_;
    std::string rejectListPath_;
    std::unique_ptr<AtomicFileWriter> rejectList_;
};
