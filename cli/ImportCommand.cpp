/*
 * Imports saved pages or YARA rules into a session and writes the resulting store as a database.
 * Run first loads the --into database, if one is named, then hands over to one of two paths that
 * share the source list and the output option. Both paths go through all sources before writing,
 * so a source that fails ends the command with no output written. Summaries and refusals go to
 * standard error, which keeps them out of a database sent to standard output.
 */
#include <sys/stat.h>

#include <iostream>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/TerminalProgress.h"

namespace {

class ImportCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "import",
            "Read records from saved forum pages (files, or every file of folders) or YARA "
            "rules files and write the store as merge does");
        command->add_option("--format", format_, "What the sources are (default: page)")
            ->check(CLI::IsMember({"page", "yara"}));
        command->add_option("-o,--output", output_, "Database to write (default: standard output)")
            ->type_name("FILE");
        command->add_option("--into", into_, "Database to read first and import into")
            ->type_name("DB");
        command
            ->add_option("PAGE_OR_FOLDER", sources_,
                         "Saved pages or folders of them, or YARA rules files")
            ->type_name("PATH")
            ->required();
        return command;
    }

    int Run() override {
        // The existing database has to be opened before the import, so that the new records join
        // those already in the session. The braces make a list of one, as OpenDatabases takes
        // several paths.
        if (!into_.empty() && !OpenDatabases({into_})) {
            return kExitFailure;
        }
        return format_ == "yara" ? RunYara() : RunPages();
    }

private:
    // Collects totals through ImportAll, which gives back a sentence instead of printing it. That
    // way the failure text appears only after the progress display is gone.
    int RunPages() {
        ImportResult total;
        std::string problem;
        {
            // This block ends the life of the progress display before anything else is written to
            // standard error. The display refers to `progress`, so it is declared after it and
            // destroyed before it.
            TaskProgress progress;
            const TerminalProgress shown(progress, "pages");
            problem = ImportAll(progress, total);
        }
        if (!problem.empty()) {
            return Fail(kExitFailure, problem);
        }
        // The summary follows only a successful write, so it never announces records that did not
        // reach the output.
        if (const int status = WriteDatabaseOutput(Store(), output_); status != 0) {
            return status;
        }
        std::cerr << "import: " << total.pages << " pages read, " << total.added
                  << " records added, " << total.duplicates << " duplicates dropped";
        if (total.malformed > 0) {
            std::cerr << ", " << total.malformed
                      << " records refused (a title or signature longer than a record holds, or "
                         "holding a NUL byte)";
        }
        std::cerr << std::endl;
        return 0;
    }

    // Handles the rules files one by one in the order given. A problem or a lack of memory stops
    // the run at once, while refused rules are only listed and the import goes on with the next
    // file.
    int RunYara() {
        YaraImportResult total;
        for (const std::string& source : sources_) {
            YaraImportResult result = Session().ImportYaraRules(source);
            if (!result.problem.empty()) {
                const std::string where = result.problemAt.line > 0
                                              ? ":" + std::to_string(result.problemAt.line) + ":" +
                                                    std::to_string(result.problemAt.column)
                                              : "";
                return Fail(kExitFailure, "'" + source + "'" + where + ": " + result.problem +
                                              "; nothing was imported from it, nothing written.");
            }
            if (result.outOfMemory) {
                return Fail(kExitFailure,
                            "not enough memory to import '" + source + "'; nothing was written.");
            }
            // Refusals are printed as each file is finished, while its name is at hand; the merged
            // list in `total` does not record which source a refusal came from.
            for (const YaraRefusal& refusal : result.refused) {
                std::cerr << "import: " << source << ":" << refusal.at.line << ":"
                          << refusal.at.column << ": rule " << refusal.rule
                          << " refused: " << refusal.reason << "\n";
            }
            total.rulesImported += result.rulesImported;
            total.added += result.added;
            total.duplicates += result.duplicates;
            total.refused.insert(total.refused.end(), result.refused.begin(), result.refused.end());
        }
        if (const int status = WriteDatabaseOutput(Store(), output_); status != 0) {
            return status;
        }
        std::cerr << "import: " << YaraImportSummary(total) << std::endl;
        return 0;
    }

    // Imports every source into the session, adding up what each gave; the
    // reason it stopped, or empty.
    std::string ImportAll(TaskProgress& progress, ImportResult& total) {
        for (const std::string& source : sources_) {
            struct stat info {};
            // Only folders and regular files pass this test, so the choice below needs to ask just
            // whether the source is a folder. stat follows symbolic links, so a link to either is
            // accepted too.
            if (::stat(source.c_str(), &info) != 0 ||
                !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
                return "cannot read '" + source +
                       "'; check that it names a saved page or a folder of them.";
            }
            const ImportResult result =
                S_ISDIR(info.st_mode)
                    ? Session().ImportSavedSite(source,
                                                [&progress](const std::string& name) {
                                                    // Each name is announced and at once marked finished
                                                    // with a count of 0, because the callback is told of
                                                    // a page by name only.
                                                    progress.Starting(name);
                                                    progress.Finished(0);
                                                })
                    : Session().ImportPage(source);
            // For a single file, zero pages means that it could not be read. A folder that yields
            // no page is not an error and simply adds zeros.
            if (S_ISREG(info.st_mode) && result.pages == 0) {
                return "cannot read '" + source + "'; check that it is readable.";
            }
            total.pages += result.pages;
            total.added += result.added;
            total.duplicates += result.duplicates;
            total.malformed += result.malformed;
            // Running out of memory ends the loop with a reason, and RunPages then returns before
            // the write.
            if (result.outOfMemory) {
                return "not enough memory to import '" + source + "'; nothing was written.";
            }
        }
        return "";
    }

    std::string format_ = "page";
    std::string output_;
    std::string into_;
    std::vector<std::string> sources_;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand() {
    return std::make_unique<ImportCommand>();
}
