/*
 * Backs the lint subcommand, which judges the records of one or more databases and turns the
 * result into text or JSON and an exit status. Parsing fills the option fields, then Run reads the
 * databases into the session inherited from DatabaseCommand, sorts the store by number and has
 * LintStore build a report. With clean folders given, a file scan adds its hits to that same
 * report. The report refers to records by their position in the store, so the order must stay
 * fixed from linting until Text or Json has formatted it. Findings go to standard output, while
 * progress, totals and unread blocks go to standard error.
 */
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/ScanSupport.h"
#include "cli/TerminalProgress.h"
#include "quality/ActiveCodeModel.h"
#include "quality/Lint.h"
#include "quality/LintRules.h"
#include "quality/SignatureStrength.h"
#include "scan/FileScanner.h"
#include "scan/JsonText.h"
#include "scan/ScanTargets.h"
#include "scan/SignatureIndex.h"
#include "store/RecordSortKeys.h"

namespace {

// Six significant digits, switching to an exponent where that is shorter: 0.25 stays 0.25 and
// 1234567 becomes 1.23457e+06, both valid JSON numbers.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Every record is linted, those whose signature another holds too.
StoreSessionOptions EveryRecord() {
    StoreSessionOptions options;
    options.keepDuplicates = true;
    return options;
}

class LintCommand : public DatabaseCommand {
public:
    // The options come from a free function because the base, and the session in it, is built
    // before this class's own members exist.
    LintCommand() : DatabaseCommand(EveryRecord()) {}

    // The parser keeps references to the fields bound here, so the object must stay alive and at
    // the same address until parsing is over.
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "lint",
            "Check a database before sharing it: weak, loose, malformed and overlapping "
            "signatures, and with --clean the records that match clean files");
        command->add_option("DB", databases_, "Database files, read as one")
            ->type_name("DB")
            ->required();
        // Answered as soon as it is read, as --help is: no database is needed.
        command
            ->add_flag_callback(
                "--list-rules",
                [] {
                    std::string out;
                    for (const LintRuleEntry& rule : LintRules()) {
                        out.append(rule.id).append("\t").append(LintLevelName(rule.level));
                        out.append("\t").append(rule.meaning).append("\n");
                    }
                    if (const int status = PrintOutput(out); status != 0) {
                        throw CLI::RuntimeError(status);
                    }
                    // Throwing is how the callback leaves parsing before the missing DB argument
                    // or a later option is complained of. main turns Success into status 0, and
                    // the RuntimeError above into the status it carries.
                    throw CLI::Success();
                },
                "List every rule: its id, its level and what it finds")
            ->trigger_on_parse();
        command->add_option("--clean", clean_, "Folder of clean files (walked recursively)")
            ->type_name("FOLDER");
        command->add_flag("--json", json_,
                          "JSON lines: one a record (its information in bits), one a finding");
        command
            ->add_option("--fail-on", failOn_,
                         "Exit with 1 when a finding is at this level or above")
            ->check(CLI::IsMember({"note", "warning", "error"}))
            ->default_val("error");
        return command;
    }

    int Run() override {
        {
            // The model is made ready while the databases are read. Where a
            // thread cannot start, or making it fails there (memory), it is
            // made when first used, and a failure is reported as any other.
            std::jthread modelReady;
            try {
                modelReady = std::jthread([] {
                    try {
                        // An exception leaving a thread's function would end the process, so it is
                        // caught inside the thread; the outer catch covers only a thread that
                        // fails to start.
                        ActiveCodeModel();
                    } catch (const std::exception&) {
                    }
                });
            } catch (const std::exception&) {
            }
            // Leaving this block, by the return or by its end, joins the thread, so the early work
            // on the model is over before LintStore asks for it.
            if (!OpenDatabases(databases_)) {
                return kExitFailure;
            }
        }
        const LoadCounts& counts = Counts();
        const SignatureStore& store = Store();
        // Findings follow the records in reading order.
        Session().Sort(RecordSortKey::Number);
        // The text says only what is weak; JSON gives every record's figures.
        TaskProgress progress;
        LintReport report;
        {
            // Lives only as long as the linting: its destructor stops the drawing thread and
            // clears the line before other messages are written. It holds a reference to progress,
            // which therefore is declared first.
            const TerminalProgress shown(progress, "records");
            report = LintStore(store, ActiveCodeModel(), json_ ? CodeModel::kBitsCap : kBitsToJudge,
                               &progress);
        }
        bool cleanUnread = false;
        if (!clean_.empty()) {
            const SignatureIndex index(store);
            const std::vector<FileScan> scans = ScanFiles(ExpandScanTargets(clean_, true), index);
            // A clean file not read is a clean file not checked.
            cleanUnread = ReportUnreadable(scans) > 0 || scans.empty();
            if (scans.empty()) {
                // The returned status is dropped on purpose: the findings are still printed, and
                // cleanUnread makes the run end with 1.
                Fail(kExitFailure, "the clean folders hold no file; give folders of clean files.");
            }
            AddCleanHits(report, index, scans);
        }
        const LintLevel failLevel = LintLevelNamed(failOn_).value_or(LintLevel::Error);
        // Indexed by the level's numeric value, read below as 0 note, 1 warning, 2 error. The
        // comparison with failLevel relies on the same rising order: with "--fail-on warning" a
        // warning or an error fails the run, a note does not.
        int counted[3] = {0, 0, 0};
        bool failed = false;
        for (const LintFinding& finding : report.findings) {
            ++counted[static_cast<int>(finding.level)];
            failed = failed || finding.level >= failLevel;
        }
        const int printed = PrintOutput(json_ ? Json(store, report) : Text(store, report));
        if (printed != 0) {
            return printed;
        }
        std::fprintf(stderr, "lint: %s, %s, %s, %s\n", Counted(store.GetCount(), "record").c_str(),
                     Counted(counted[2], "error").c_str(), Counted(counted[1], "warning").c_str(),
                     Counted(counted[0], "note").c_str());
        // Blocks the reader could not take are errors of the database too.
        const int unreadBlocks = counts.rejected + counts.discarded;
        if (unreadBlocks > 0) {
            // The faults are part of the rejected count, so they are subtracted to keep the three
            // groups apart. With 5 rejected, 2 of them faults, and 1 discarded, the line says 6
            // blocks: 3, 2 and 1.
            std::fprintf(stderr,
                         "lint: %d blocks were not read as records (%d without an ep_only line, "
                         "%d too long or holding a NUL byte, %d with a broken signature or "
                         "ep_only line)\n",
                         unreadBlocks, counts.rejected - static_cast<int>(counts.faults.size()),
                         static_cast<int>(counts.faults.size()), counts.discarded);
        }
        for (const std::string& fault : counts.faults) {
            std::fprintf(stderr, "lint: not read: %s\n", fault.c_str());
        }
        return failed || cleanUnread || unreadBlocks > 0 ? kExitFailure : 0;
    }

private:
    static std::string Counted(int count, const char* thing) {
        return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
    }

    static std::string Text(const SignatureStore& store, const LintReport& report) {
        std::string out;
        for (const LintFinding& finding : report.findings) {
            // finding.record is a position in the store; the number shown to the user is the
            // record's own.
            const SignatureRecord& record = *store.GetAt(finding.record);
            out.append(LintLevelName(finding.level)).append(" ").append(finding.rule);
            out.append(" #").append(std::to_string(record.number)).append(" ");
            out.append(record.Title()).append(": ").append(finding.reason).append("\n");
        }
        return out;
    }

    // Walks records and findings side by side, with next as the one cursor into the findings. They
    // must be in rising record order: one that comes late would hold the cursor, and it and all
    // after it would be left out.
    static std::string Json(const SignatureStore& store, const LintReport& report) {
        std::string out;
        std::size_t next = 0;
        for (int i = 0; i < store.GetCount(); ++i) {
            const SignatureRecord& record = *store.GetAt(i);
            // Left without its closing brace, as the record's line and each of its findings' lines
            // continue from it.
            const std::string head = "{\"number\": " + std::to_string(record.number) +
                                     ", \"title\": " + JsonFromTitle(record.Title());
            const PatternStrength& strength = report.strength[static_cast<std::size_t>(i)];
            const bool epOnly = record.epOnly != 0;
            // Uniform figures beside the model's: matches among a million
            // real entry points, or in a GiB of real code.
            const double expected = ChanceMatches(strength.modelBits, epOnly) * (epOnly ? 1e6 : 1);
            // model_bits is rounded to a tenth, 23.46 giving 23.5, while the expected count is
            // worked out from the unrounded value.
            out += head + ", \"ep_only\": " + (epOnly ? "true" : "false") +
                   ", \"bits\": " + std::to_string(strength.bits) +
                   ", \"chance_matches\": " + Number(ChanceMatches(strength.bits, epOnly)) +
                   ", \"model_bits\": " + Number(std::round(strength.modelBits * 10) / 10) +
                   (epOnly ? ", \"expected_in_million_entry_points\": "
                           : ", \"expected_per_gib_of_code\": ") +
                   Number(expected) + "}\n";
            for (; next < report.findings.size() && report.findings[next].record == i; ++next) {
                const LintFinding& finding = report.findings[next];
                // The rule id goes between the quotes as it is, so an id must not hold a quote or
                // a backslash; title and reason pass through JsonFromTitle.
                out += head + ", \"rule\": \"" + finding.rule + "\", \"level\": \"" +
                       std::string(LintLevelName(finding.level)) +
                       "\", \"reason\": " + JsonFromTitle(finding.reason) + "}\n";
            }
        }
        return out;
    }

    std::vector<std::string> databases_;
    std::vector<std::string> clean_;
    bool json_ = false;
    std::string failOn_ = "error";
};

}  // namespace

std::unique_ptr<Command> MakeLintCommand() {
    return std::make_unique<LintCommand>();
}
