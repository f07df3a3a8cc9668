/*
 * Joins several databases into one, dropping duplicates and setting rejected records aside. The
 * order in Run matters: the reject list's place is checked before any database is read, the list
 * is staged before the output is written, and it is committed only once that output succeeded.
 * Each step returns its own status at once, so the summary on standard error appears only after
 * everything went through.
 */
#include <iostream>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"

namespace {

class MergeCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "merge",
            "Read databases in order into one store, as the organizer reads them, and "
            "write it as one database");
        command->add_option("-o,--output", output_, "Database to write (default: standard output)")
            ->type_name("FILE");
        AddSortOption(*command);
        AddRejectOption(*command);
        command->add_option("DB", databases_, "Database files")->type_name("DB")->required();
        return command;
    }

    int Run() override {
        // Without -o the database goes to standard output, which may be a file too.
        if (const int status =
                CheckRejectListPlace(databases_, output_.empty() ? "/dev/stdout" : output_);
            status != 0) {
            return status;
        }
        if (!OpenDatabases(databases_)) {
            return kExitFailure;
        }
        if (const int status = StageRejectList(); status != 0) {
            return status;
        }
        if (const int status = WriteDatabaseOutput(Store(), output_); status != 0) {
            return status;
        }
        if (const int status = CommitRejectList(); status != 0) {
            return status;
        }
        const LoadCounts& counts = Counts();
        // The records read are those added plus the duplicates, so 90 added and 10 duplicates
        // print as 100; the rejected ones have their own figure.
        std::cerr << "merge: " << counts.added + counts.duplicates << " records read, "
                  << counts.duplicates << " duplicates dropped, " << counts.rejected
                  << " records rejected";
        // The faults are a part of the rejected count, not an addition to it.
        if (!counts.faults.empty()) {
            std::cerr << " (" << counts.faults.size()
                      << " of them too long or holding a NUL byte; the reject list says which)";
        }
        std::cerr << std::endl;
        return 0;
    }

private:
    std::string output_;
    std::vector<std::string> databases_;
};

}  // namespace

std::unique_ptr<Command> MakeMergeCommand() {
    return std::make_unique<MergeCommand>();
}
