#include <cstdio>
#include <iostream>
#include <iterator>

#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/ScanSupport.h"
#include "cli/StoreLoading.h"
#include "cli/TerminalProgress.h"
#include "files/ListFile.h"
#include "scan/CheckRun.h"
#include "scan/FileScanner.h"
#include "scan/HitReport.h"
#include "scan/HitReportJson.h"
#include "scan/ScanLines.h"
#include "scan/SignatureIndex.h"

namespace {

class TestCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "test",
            "Try a database on sample files it should identify and clean files it must not, "
            "and compare it with an older one");
        command->add_option("DB", database_, "Database file")->required();
        command->add_option("--samples", samples_, "Folder of samples (walked recursively)")
            ->required();
        command->add_option("--clean", clean_, "Folder of clean files (walked recursively)");
        command->add_option("--baseline", baseline_,
                            "Older database: list the files it identifies differently");
        command->add_flag("--json", json_, "One JSON object instead of the table");
        command->add_option("--from-scan", fromScan_,
                            "Take the matches from these files of `ruvo-sig scan --json` lines "
                            "(of the files of both folders, with this database) instead of "
                            "scanning");
        return command;
    }

    int Run() override {
        const auto store = Load(database_);
        if (!store) {
            return kExitFailure;
        }
        const SignatureIndex index(*store);
        CheckResult run;
        if (fromScan_.empty()) {
            ScanProgress progress;
            const TerminalProgress shown(progress);
            run = RunCheck(index, {samples_, clean_}, progress);
        } else if (!ReadScans(index, run)) {
            return kExitFailure;
        }

        std::unique_ptr<SignatureStore> oldStore;
        std::unique_ptr<SignatureIndex> oldIndex;
        std::vector<FileScan> before;
        if (!baseline_.empty()) {
            oldStore = Load(baseline_);
            if (!oldStore) {
                return kExitFailure;
            }
            oldIndex = std::make_unique<SignatureIndex>(*oldStore);
            before = ScanFiles(run.AllTargets(), *oldIndex);
        }
        const HitReport report =
            oldIndex ? MakeHitReport(index, run.samples, run.clean, oldIndex.get(), before)
                     : run.report;
        ReportUnreadable(report.unreadable);
        if (const int status = PrintOutput(json_ ? HitReportJson(index, report, run.Extent())
                                                 : Table(index, report));
            status != 0) {
            return status;
        }
        return AnyNamedPathMissing(run.AllTargets()) ? kExitFailure : 0;
    }

private:
    // The files of both folders as the scan lines of --from-scan tell them.
    bool ReadScans(const SignatureIndex& index, CheckResult& run) const {
        ListCheckFiles({samples_, clean_}, run);
        std::string lines;
        for (const std::string& path : fromScan_) {
            const ListFile read = ReadListFile(path, '\n', kMaxScanLine);
            if (!read.problem.empty()) {
                Fail(kExitFailure,
                     "cannot read the scan lines '" + path + "': " + read.problem + ".");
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
        ScansFromLines read = ReadScanLines(run.AllTargets(), index, lines);
        if (!read.problem.empty()) {
            Fail(kExitFailure, "the scan lines do not fit: " + read.problem + ".");
            return false;
        }
        const auto cleanFrom =
            read.scans.begin() + static_cast<std::ptrdiff_t>(run.sampleTargets.size());
        run.samples.assign(std::make_move_iterator(read.scans.begin()),
                           std::make_move_iterator(cleanFrom));
        run.clean.assign(std::make_move_iterator(cleanFrom),
                         std::make_move_iterator(read.scans.end()));
        CompleteCheck(index, run);
        return true;
    }

    static std::unique_ptr<SignatureStore> Load(const std::string& path) {
        LoadCounts counts;
        std::string rejects;
        return LoadSortedStore({path}, "", counts, rejects);
    }

    static std::string Line(const char* format, int number, int samples, int clean) {
        char text[64];
        std::snprintf(text, sizeof text, format, number, samples, clean);
        return text;
    }

    std::string Table(const SignatureIndex& index, const HitReport& report) const {
        std::string out = "number  samples    clean  title\n";
        for (int i = 0; i < index.RecordCount(); ++i) {
            const HitReport::Tally& tally = report.tallies[static_cast<std::size_t>(i)];
            out += Line("%6d  %7d  %7d  ", index.Record(i).number, tally.samples, tally.clean);
            out.append(index.Record(i).Title()).append("\n");
        }
        out += "\nrecords that hit nothing: " + std::to_string(report.silent.size()) + "\n";
        for (const int record : report.silent) {
            AppendRecord(out, index.Record(record), "");
        }
        out += "records that hit clean files: " + std::to_string(report.noisy.size()) + "\n";
        for (const int record : report.noisy) {
            const int hits = report.tallies[static_cast<std::size_t>(record)].clean;
            AppendRecord(
                out, index.Record(record),
                " (" + std::to_string(hits) + (hits == 1 ? " clean file)" : " clean files)"));
        }
        out += "samples no record identifies: " + std::to_string(report.unidentified.size()) + "\n";
        for (const std::string& path : report.unidentified) {
            out.append("  ").append(path).append("\n");
        }
        if (!baseline_.empty()) {
            out += "files identified otherwise than by " + baseline_ + ": " +
                   std::to_string(report.changes.size()) + "\n";
            for (const HitReport::Change& change : report.changes) {
                out.append("  ").append(change.path).append("\n");
                for (const std::string& title : change.added) {
                    out.append("    + ").append(title).append("\n");
                }
                for (const std::string& title : change.lost) {
                    out.append("    - ").append(title).append("\n");
                }
            }
        }
        out += "files not read: " + std::to_string(report.unreadable.size()) + "\n";
        return out;
    }

    static void AppendRecord(std::string& out, const SignatureRecord& record,
                             const std::string& after) {
        out.append("  ").append(std::to_string(record.number)).append(" ");
        out.append(record.Title()).append(after).append("\n");
    }

    std::string database_;
    std::string samples_;
    std::string clean_;
    std::string baseline_;
    bool json_ = false;
    std::vector<std::string> fromScan_;
};

}  // namespace

std::unique_ptr<Command> MakeTestCommand() {
    return std::make_unique<TestCommand>();
}
