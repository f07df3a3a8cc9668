#include <iostream>

#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/StoreLoading.h"
#include "files/AtomicFileWriter.h"
#include "files/FileIdentity.h"

namespace {

class MergeCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "merge",
            "Read databases in order into one store, as the organizer reads them, and "
            "write it as one database");
        command->add_option("-o,--output", output_, "Database to write (default: standard output)");
        AddSortOption(*command, sort_);
        command->add_option("--reject", reject_,
                            "File listing the incomplete records (left empty when there are none); "
                            "it may not name an input or the output");
        command->add_option("DB", databases_, "Database files")->required();
        return command;
    }

    int Run() override {
        if (const int status = CheckRejectListPlace(); status != 0) {
            return status;
        }
        LoadCounts counts;
        std::string rejects;
        const auto store = LoadSortedStore(databases_, sort_, counts, rejects);
        if (!store) {
            return kExitFailure;
        }
        // The list is written and synced before the database and renamed into
        // place after it: a run failing on either leaves no new file, short of
        // that last rename failing.
        // With no rejects the list is written empty, so that an old one is not taken for this
        // run's.
        AtomicFileWriter rejectList(reject_);
        const bool listRejects = !reject_.empty();
        if (listRejects && !Stage(rejectList, rejects)) {
            return CannotWriteRejects(rejectList.Error());
        }
        if (const int status = WriteDatabaseOutput(*store, output_); status != 0) {
            return status;
        }
        if (listRejects && !rejectList.Commit()) {
            return CannotWriteRejects(rejectList.Error());
        }
        std::cerr << "merge: " << counts.added + counts.duplicates << " records read, "
                  << counts.duplicates << " duplicates dropped, " << counts.rejected
                  << " records rejected";
        if (!counts.faults.empty()) {
            std::cerr << " (" << counts.faults.size()
                      << " of them too long or holding a NUL byte; the reject list says which)";
        }
        std::cerr << std::endl;
        return 0;
    }

private:
    // The reject list replaces its file: it may be neither a database read nor the output.
    int CheckRejectListPlace() const {
        if (reject_.empty()) {
            return 0;
        }
        std::vector<std::string> others = databases_;
        // Without -o the database goes to standard output, which may be a file too.
        others.push_back(output_.empty() ? "/dev/stdout" : output_);
        for (const std::string& other : others) {
            if (SameFile(reject_, other)) {
                return Fail(kExitUsage, "the reject list '" + reject_ + "' is the same file as '" +
                                            other + "'; name another file with --reject.");
            }
        }
        return 0;
    }

    static bool Stage(AtomicFileWriter& file, const std::string& text) {
        if (!file.Open()) {
            return false;
        }
        file.Write(text);
        return file.Prepare();
    }

    int CannotWriteRejects(int error) const {
        return CannotWrite("the reject list '" + reject_ + "'", error);
    }

    std::string output_;
    std::string sort_;
    std::string reject_;
    std::vector<std::string> databases_;
};

}  // namespace

std::unique_ptr<Command> MakeMergeCommand() {
    return std::make_unique<MergeCommand>();
}
