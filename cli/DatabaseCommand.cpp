/*
 * Carries the work that database commands share: reading files into a session, adding up what each
 * read found, and writing the list of rejected records. OpenDatabases fills the command's own
 * session, counts and reject text, while OpenOther and OpenWhole build separate sessions and leave
 * those members alone. StageRejectList writes the text gathered by OpenDatabases, so it has to run
 * after it, and CommitRejectList finishes what staging began.
 */
#include "cli/DatabaseCommand.h"

#include <fstream>
#include <optional>

#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/TerminalProgress.h"
#include "files/FileIdentity.h"
#include "store/RecordSortKeys.h"

namespace {

// Whether a file holds nothing but blanks and line breaks (an empty database).
bool HoldsOnlyWhiteSpace(const std::string& path) {
    // Binary mode keeps carriage returns and other bytes as they are in the file. An empty file
    // counts as blank, and so does one that cannot be opened, so callers should have read the file
    // successfully first.
    std::ifstream in(path, std::ios::binary);
    char c = 0;
    while (in.get(c)) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

}  // namespace

void DatabaseCommand::AddSortOption(CLI::App& command) {
    // The accepted names come from the sort key table, so a new entry there is accepted here as
    // well. IsMember refuses other names during parsing, and its list also becomes part of the
    // option's type name, from which shell completion takes its choices.
    std::vector<std::string> names;
    for (const RecordSortKeyEntry& entry : RecordSortKeys()) {
        names.emplace_back(entry.name);
    }
    command.add_option("--sort", sort_, "Re-sort the records before writing")
        ->check(CLI::IsMember(names));
}

void DatabaseCommand::AddRejectOption(CLI::App& command) {
    command
        .add_option("--reject", rejectListPath_,
                    "File listing the incomplete records (left empty when there are none); "
                    "it may not name an input or the output")
        ->type_name("FILE");
}

// Both failures are tested before anything is added, so a failed read leaves the counts as they
// were. Only false is returned, and the caller chooses the exit status.
bool DatabaseCommand::Tally(const DatabaseReadResult& result, const std::string& path,
                            LoadCounts& counts) {
    if (!result.opened) {
        Fail(kExitFailure,
             "cannot read the database '" + path + "'; check that it names a readable file.");
        return false;
    }
    if (result.outOfMemory) {
        Fail(kExitFailure,
             "not enough memory to read the database '" + path + "'; nothing was written.");
        return false;
    }
    counts.added += result.added;
    counts.duplicates += result.duplicates;
    counts.rejected += result.rejected;
    counts.discarded += result.discarded;
    counts.faults.insert(counts.faults.end(), result.faults.begin(), result.faults.end());
    return true;
}

// After a failure the databases read earlier are still in the session, unsorted, so a caller
// should stop on false.
bool DatabaseCommand::OpenDatabases(const std::vector<std::string>& paths) {
    TaskProgress progress;
    progress.SetTotal(paths.size());
    std::optional<TerminalProgress> shown(std::in_place, progress, "databases");
    for (const std::string& path : paths) {
        // The same reject text is passed for every database, so one list covers the whole run.
        const DatabaseReadResult result = session_.Load(path, &rejects_, &progress);
        if (!result.opened || result.outOfMemory) {
            // The failure is said on a line of its own.
            shown.reset();
        }
        if (!Tally(result, path, counts_)) {
            return false;
        }
    }
    shown.reset();
    // Sorting waits until all files are loaded, so the order runs across databases and not within
    // each. Without --sort there is no key and the records keep their loading order.
    if (const std::optional<RecordSortKey> key = SortKeyNamed(sort_)) {
        session_.Sort(*key);
    }
    return true;
}

// The counts are local and dropped on return: duplicates and rejected records do not make this
// fail, only an unreadable file or lack of memory does.
std::unique_ptr<StoreSession> DatabaseCommand::OpenOther(const std::string& path,
                                                         std::string* rejects) {
    auto session = std::make_unique<StoreSession>();
    LoadCounts counts;
    if (!Tally(session->Load(path, rejects), path, counts)) {
        return nullptr;
    }
    return session;
}

std::unique_ptr<StoreSession> DatabaseCommand::OpenWhole(const std::string& path) {
    auto session = std::make_unique<StoreSession>();
    const DatabaseReadResult result = session->Load(path);
    LoadCounts counts;
    if (!Tally(result, path, counts)) {
        return nullptr;
    }
    // Both kinds of unread block are added together, so 2 rejected and 1 discarded are reported as
    // 3 blocks.
    if (result.rejected + result.discarded > 0) {
        Fail(kExitUsage, "'" + path + "' holds " +
                             std::to_string(result.rejected + result.discarded) +
                             " blocks that are not read as records (an ep_only line missing or "
                             "broken, or a text too long); mend them first, as ruvo-sig lint "
                             "lists them.");
        return nullptr;
    }
    if (result.duplicates > 0) {
        Fail(kExitUsage, "'" + path + "' holds " + std::to_string(result.duplicates) +
                             " records whose signature another record holds too, which only one "
                             "can keep; mend them first, as ruvo-sig lint lists them.");
        return nullptr;
    }
    // Duplicates have been ruled out by now, so this comes down to no record having been added. A
    // blank file passes as an empty database, while one with other content is refused.
    if (result.added + result.duplicates == 0 && !HoldsOnlyWhiteSpace(path)) {
        Fail(kExitUsage, "'" + path + "' is not a database: it holds no record.");
        return nullptr;
    }
    return session;
}

// Nothing is opened or written here, so a command can call this before it touches a file. Without
// --reject there is nothing to compare.
int DatabaseCommand::CheckRejectListPlace(const std::vector<std::string>& read,
                                          const std::string& written) {
    if (rejectListPath_.empty()) {
        return 0;
    }
    // The list replaces its file: it may be neither a database read nor the output.
    std::vector<std::string> others = read;
    others.push_back(written);
    for (const std::string& other : others) {
        if (SameFile(rejectListPath_, other)) {
            return Fail(kExitUsage, "the reject list '" + rejectListPath_ +
                                        "' is the same file as '" + other +
                                        "'; name another file with --reject.");
        }
    }
    return 0;
}

int DatabaseCommand::StageRejectList() {
    if (rejectListPath_.empty()) {
        return 0;
    }
    // With no rejects the list is written empty, so that an old one is not taken for this run's.
    rejectList_ = std::make_unique<AtomicFileWriter>(rejectListPath_);
    // From here on rejectList_ is set, which is how CommitRejectList knows that there is a list to
    // finish.
    if (!rejectList_->Open()) {
        return CannotWriteRejectList();
    }
    rejectList_->Write(rejects_);
    if (!rejectList_->Prepare()) {
        return CannotWriteRejectList();
    }
    return 0;
}

// Reads the error from the writer, so it may be called only once rejectList_ exists.
int DatabaseCommand::CannotWriteRejectList() const {
    return CannotWrite("the reject list '" + rejectListPath_ + "'", rejectList_->Error());
}

// A null writer means that no list was staged, which counts as success, so commands can call this
// whether or not --reject was given.
int DatabaseCommand::CommitRejectList() {
    if (!rejectList_ || rejectList_->Commit()) {
        return 0;
    }
    return CannotWriteRejectList();
}
