/*
 * Matches files against the records of the given databases, or with --list only prints which files
 * would be scanned. Run splits the leftover arguments into databases and paths, loads the
 * databases, builds an index over the store, expands the paths into targets and scans them while a
 * progress line is shown. Matches are gathered into one text and printed after the scan, so output
 * lines follow the order of the results and do not mix with the progress line. Unread files are
 * reported and counted, but do not by themselves change the exit status.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/ScanSupport.h"
#include "cli/TerminalProgress.h"
#include "files/ListFile.h"
#include "scan/FileScanner.h"
#include "scan/ScanLines.h"
#include "scan/ScanTargets.h"
#include "scan/SignatureIndex.h"

namespace {

// Shared by the help footer and the error for missing arguments, so the two stay alike.
constexpr char kUsage[] =
    "ruvo-sig scan [-r] [--json] [--threads N] [--files-from FILE [--null]] DB... [-- PATH...]\n"
    "       ruvo-sig scan --list [-r] [--null] [--files-from FILE] PATH...";

// The paths of a list: one a line, or each ended by NUL with `nul` (as
// `find -print0` writes them); `-` reads standard input.
ListFile ReadPathList(const std::string& from, bool nul) {
    // PATH_MAX counts the path's closing NUL.
    ListFile list = ReadListFile(from, nul ? '\0' : '\n', PATH_MAX - 1);
    // A line list's blank lines are no paths; a NUL list's entries all are.
    if (!nul) {
        std::erase_if(list.entries, [](const std::string& path) { return path.empty(); });
    }
    return list;
}

class ScanCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        command_ = app.add_subcommand(
            "scan",
            "List the records that match each file: an ep_only record when its bytes stand at "
            "the file's entry point, any other when they stand anywhere in it");
        command_->add_flag("-r,--recursive", recursive_, "Scan the subfolders of folders too");
        command_->add_flag("--json", json_,
                           "One JSON object a line instead of PATH NUMBER TITLE, and one for "
                           "each file not read");
        command_
            ->add_option("--files-from", filesFrom_,
                         "Scan the paths listed in FILE too, one a line (- for standard input)")
            ->type_name("FILE");
        command_->add_flag("--null", null_,
                           "The paths of --files-from and of --list end with NUL, not a line "
                           "feed");
        command_->add_flag("--list", list_,
                           "Print the files a scan of the paths would read, in its order, and "
                           "read none: every argument is a path");
        command_->add_flag("--summary-line", summaryLine_,
                           "End standard output with the summary line of --json in the text "
                           "form too");
        command_->add_option("--threads", threads_, "Files read at once (default: one a core)")
            ->check(CLI::PositiveNumber);
        // The options come first; the databases and the paths are split at "--".
        command_->prefix_command();
        command_->footer(std::string("Usage: ") + kUsage +
                         "\nThe options come before the databases. One line a match: "
                         "PATH<TAB>NUMBER<TAB>TITLE; with --json {\"path\": ..., \"number\": N, "
                         "\"title\": ...}, and {\"path\": ..., \"errno\": N, \"error\": ...} for "
                         "a file not read (errno 0: not a regular file), and last {\"summary\": "
                         "{\"files\": N, \"matches\": N, \"not_read\": N, \"records_loaded\": "
                         "N, \"rejected\": N}}. Files that cannot be read "
                         "are also reported on standard error and counted. On a terminal, standard "
                         "error shows the progress. The exit status is 1 when a path named does "
                         "not exist.");
        return command_;
    }

    int Run() override {
        // What the option parser did not take as an option: databases, the "--" and paths, still
        // in the order typed.
        std::vector<std::string> arguments = command_->remaining();
        if (null_ && filesFrom_.empty() && !list_) {
            return Fail(kExitUsage, "--null goes with --files-from or --list.");
        }
        if (list_) {
            // In a listing every argument is a path, so the separator carries no meaning and must
            // not be taken for a file name.
            std::erase(arguments, "--");
        }
        // The first "--" divides the arguments: "a.txt b.txt -- dir" gives two databases and one
        // path. A listing splits at the start, which leaves no databases. The iterator is used
        // again below, so arguments must not be changed after this point.
        const auto split =
            list_ ? arguments.begin() : std::find(arguments.begin(), arguments.end(), "--");
        const std::vector<std::string> databases(arguments.begin(), split);
        std::vector<std::string> paths;
        if (!filesFrom_.empty()) {
            ListFile listed = ReadPathList(filesFrom_, null_);
            if (!listed.problem.empty()) {
                return Fail(kExitFailure, "cannot read the list of paths '" + filesFrom_ +
                                              "': " + listed.problem + ".");
            }
            // Listed paths come first and those from the command line are added after them, which
            // sets the order of the targets.
            paths = std::move(listed.entries);
        }
        // Steps over the "--" itself. Without one, split is already the end and must not be
        // advanced; in a listing it points at the first path, which has to be kept.
        paths.insert(paths.end(), split == arguments.end() || list_ ? split : split + 1,
                     arguments.end());
        // Returns before the databases are asked for, since a listing needs none.
        if (list_) {
            return PrintOutput(Listing(ExpandScanTargets(paths, recursive_)));
        }
        // A --files-from list that turns out empty is accepted and scans no files; only giving
        // neither a list nor a path is a usage error.
        if (databases.empty() || (paths.empty() && filesFrom_.empty())) {
            return Fail(kExitUsage, std::string("give the databases, then --, then the files or "
                                                "folders to scan: ") +
                                        kUsage);
        }
        if (!OpenDatabases(databases)) {
            return kExitFailure;
        }
        // Built only after the databases are loaded, as it is made from the store's records.
        const SignatureIndex index(Store());
        const std::vector<ScanTarget> targets = ExpandScanTargets(paths, recursive_);
        TaskProgress progress;
        // Set before the scan starts, so that the progress line can show "of N" from the
        // beginning.
        progress.SetTotal(targets.size());
        std::vector<FileScan> scans;
        {
            // The inner scope ends the progress display before anything else is printed: its
            // destructor stops the thread and clears the line.
            const TerminalProgress shown(progress);
            scans = ScanFiles(targets, index, threads_, &progress);
        }
        std::string text;
        std::size_t matches = 0;
        for (const FileScan& scan : scans) {
            // The scan gives record numbers of the index, which turns them back into records. Each
            // pair of file and record counts as a match, so one record found in three files adds
            // 3.
            for (const int record : scan.records) {
                AppendMatch(text, scan.path, index.Record(record));
                ++matches;
            }
            // With --json an unread file also gets a line on standard output; in the text form it
            // appears on standard error alone.
            if (json_ && scan.Unread()) {
                text += ScanUnreadLine(scan);
            }
        }
        const std::size_t unreadable = ReportUnreadable(scans);
        const ScanSummary summary{
            scans.size(), matches, unreadable, static_cast<std::uint64_t>(Counts().added),
            static_cast<std::uint64_t>(Counts().rejected + Counts().discarded)};
        if (json_ || summaryLine_) {
            text += ScanSummaryLine(summary);
        }
        if (const int status = PrintOutput(text); status != 0) {
            return status;
        }
        std::cerr << "scan: " << summary.files << " files, " << summary.matches << " matches, "
                  << summary.notRead << " files not read; " << summary.recordsLoaded
                  << " records loaded, " << summary.rejected << " rejected" << std::endl;
        // A path that is not there at all is most likely mistyped: the scan did not cover it.
        return AnyNamedPathMissing(targets) ? kExitFailure : 0;
    }

private:
    // Each file a scan would read, as it would report it; one that cannot be
    // looked at too, so that the scan reports it.
    std::string Listing(const std::vector<ScanTarget>& targets) const {
        std::string text;
        for (const ScanTarget& target : targets) {
            // The terminator follows the last path too, so a reader can treat every entry alike.
            text.append(target.path).push_back(null_ ? '\0' : '\n');
        }
        return text;
    }

    void AppendMatch(std::string& text, const std::string& path,
                     const SignatureRecord& record) const {
        if (json_) {
            text += ScanMatchLine(path, record);
        } else {
            text.append(path).append("\t").append(std::to_string(record.number)).append("\t");
            text.append(record.Title()).append("\n");
        }
    }

    // Set by Register and read by Run, so Register has to come first.
    CLI::App* command_ = nullptr;
    bool recursive_ = false;
    bool json_ = false;
    bool summaryLine_ = false;
    std::string filesFrom_;
    bool null_ = false;
    bool list_ = false;
    // 0 stands for the default of one thread a core; the option's check refuses 0 from the user.
    unsigned threads_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeScanCommand() {
    return std::make_unique<ScanCommand>();
}
