/*
 * Judges a signature database by matching it against a folder of samples and an optional folder of
 * clean files, then prints the tally as text or JSON. Register binds the options to members, which
 * the parser fills before Run reads them. Run indexes the database, and the older one when a
 * baseline is named, then gets the matches by scanning or from saved scan lines. Both ways fill
 * one CheckResult, so the report and the exit code do not depend on where the matches came from.
 */
#include <iostream>
#include <iterator>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/ScanSupport.h"
#include "cli/TerminalProgress.h"
#include "files/ListFile.h"
#include "scan/CheckRun.h"
#include "scan/FileScanner.h"
#include "scan/HitReport.h"
#include "scan/HitReportJson.h"
#include "scan/HitReportText.h"
#include "scan/ScanLines.h"
#include "scan/SignatureIndex.h"

namespace {

class TestCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "test",
            "Try a database on sample files it should identify and clean files it must not, "
            "and compare it with an older one");
        command->add_option("DB", database_, "Database file")->type_name("DB")->required();
        command->add_option("--samples", samples_, "Folder of samples (walked recursively)")
            ->type_name("FOLDER")
            ->required();
        command->add_option("--clean", clean_, "Folder of clean files (walked recursively)")
            ->type_name("FOLDER");
        command
            ->add_option("--baseline", baseline_,
                         "Older database: list the files it identifies differently")
            ->type_name("DB");
        command->add_flag("--json", json_, "One JSON object instead of the table");
        // Kept because the next option needs it: baseline lines are read only in ReadScans, which
        // Run calls only when --from-scan was given.
        CLI::Option* fromScan =
            command
                ->add_option("--from-scan", fromScan_,
                             "Take the matches from these files of `ruvo-sig scan --json` "
                             "lines (of the files of both folders, with this database) "
                             "instead of scanning")
                ->type_name("FILE");
        // ReadScans dereferences the baseline index when these lines are given, hence the demand
        // for --baseline. CLI11 looks that name up during this call, so --baseline has to be added
        // first.
        command
            ->add_option("--baseline-from-scan", baselineFromScan_,
                         "Take the older database's matches from these files of scan lines "
                         "(of the same files, with the --baseline database) instead of "
                         "scanning")
            ->type_name("FILE")
            ->needs(fromScan)
            ->needs("--baseline");
        return command;
    }

    int Run() override {
        if (!OpenDatabases({database_})) {
            return kExitFailure;
        }
        const SignatureIndex index(Store());
        // Locals are destroyed in reverse order, so the older index goes before the session whose
        // store it was built from. Without a baseline both stay null.
        std::unique_ptr<StoreSession> older;
        std::unique_ptr<SignatureIndex> oldIndex;
        if (!baseline_.empty()) {
            older = OpenOther(baseline_);
            if (!older) {
                return kExitFailure;
            }
            oldIndex = std::make_unique<SignatureIndex>(older->Store());
        }
        CheckResult run;
        if (fromScan_.empty()) {
            // The display is declared after the progress it is built from, so it ends first. Both
            // end with this branch, before anything below is printed.
            TaskProgress progress;
            const TerminalProgress shown(progress);
            run = RunCheckReport(index, {samples_, clean_}, progress, oldIndex.get());
        } else if (!ReadScans(index, oldIndex.get(), run)) {
            return kExitFailure;
        }
        ReportUnreadable(run.report.notRead);
        // A failed write ends the run with its own status. The check for missing paths comes after
        // it, so the report is printed even when that check makes the run fail.
        if (const int status = PrintOutput(json_ ? HitReportJson(index, run.report, run.Extent())
                                                 : HitReportText(index, run.report, baseline_));
            status != 0) {
            return status;
        }
        return AnyNamedPathMissing(run.AllTargets()) ? kExitFailure : 0;
    }

private:
    // The files of both folders as the scan lines of --from-scan tell them
    // (and of --baseline-from-scan, for the baseline).
    bool ReadScans(const SignatureIndex& index, const SignatureIndex* baseline,
                   CheckResult& run) const {
        ListCheckFiles({samples_, clean_}, run);
        const std::vector<ScanTarget> targets = run.AllTargets();
        std::vector<FileScan> scans;
        if (!ScansFromFiles(fromScan_, targets, index, "scan lines", scans)) {
            return false;
        }
        // Relies on one scan for each target, samples first: with 3 samples and 2 clean files,
        // scans 0 to 2 go to the samples and 3 to 4 to the clean files.
        const auto cleanFrom =
            scans.begin() + static_cast<std::ptrdiff_t>(run.sampleTargets.size());
        run.samples.assign(std::make_move_iterator(scans.begin()),
                           std::make_move_iterator(cleanFrom));
        run.clean.assign(std::make_move_iterator(cleanFrom), std::make_move_iterator(scans.end()));
        if (baselineFromScan_.empty()) {
            TallyCheck(index, run, baseline);
            return true;
        }
        std::vector<FileScan> before;
        if (!ScansFromFiles(baselineFromScan_, targets, *baseline, "baseline's scan lines",
                            before)) {
            return false;
        }
        TallyCheck(index, run, baseline, &before);
        return true;
    }

    // The scans of `targets` by `index` as the lines of `files` tell them;
    // `what` names the lines in a failure.
    static bool ScansFromFiles(const std::vector<std::string>& files,
                               const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                               const std::string& what, std::vector<FileScan>& scans) {
        // One text for all the files, parsed once at the end, so the scan lines may be spread over
        // several files.
        std::string lines;
        for (const std::string& path : files) {
            const ListFile read = ReadListFile(path, '\n', kMaxScanLine);
            if (!read.problem.empty()) {
                Fail(kExitFailure,
                     "cannot read the " + what + " '" + path + "': " + read.problem + ".");
                return false;
            }
            for (const std::string& line : read.entries) {
                lines.append(line).append("\n");
            }
            // A line cut short (a scan stopped part-way) stays so, to be refused.
            if (!read.lastEnded) {
                lines.pop_back();
            }
        }
        ScansFromLines read = ReadScanLines(targets, index, lines);
        if (!read.problem.empty()) {
            Fail(kExitFailure, "the " + what + " do not fit: " + read.problem + ".");
            return false;
        }
        // Set only on success: a caller that gets false finds its vector untouched and the failure
        // already reported.
        scans = std::move(read.scans);
        return true;
    }

    // An option not given leaves its member empty, which is how Run and ReadScans tell that it was
    // not asked for.
    std::string database_;
    std::string samples_;
    std::string clean_;
    std::string baseline_;
    bool json_ = false;
    std::vector<std::string> fromScan_;
    std::vector<std::string> baselineFromScan_;
};

}  // namespace

std::unique_ptr<Command> MakeTestCommand() {
    return std::make_unique<TestCommand>();
}
