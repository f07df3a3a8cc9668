/*
 * Merges two databases against their common ancestor and reports the outcome through the exit
 * status, as a git merge driver must. Run opens the three inputs in turn, hands their stores to
 * MergeThreeWays, and formats the merged records into one string before the output is touched,
 * which is what lets the output be OURS. Conflicts are listed only after the result has been
 * written. An error must end in kExitUsage, because kExitFailure tells the caller that the merge
 * was written but holds conflicts.
 */
#include <iostream>
#include <string>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "diff/ThreeWayMerge.h"
#include "files/AtomicFileWriter.h"
#include "store/DatabaseFormat.h"

namespace {

// A null record stands for a side that no longer has it. The ep_only mark is added because two
// versions can share a title and differ in that flag.
std::string Describe(const SignatureRecord* record) {
    return record == nullptr
               ? "removed"
               : std::string(record->Title()) + (record->epOnly != 0 ? " (ep_only)" : "");
}

class Merge3Command : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "merge3",
            "Merge two databases that came from one older database, record by record, as a git "
            "merge driver does: 'ruvo-sig merge3 %O %A %B -o %A'; exit 0 when merged cleanly, 1 "
            "with conflicts, 2 on an error (the output then stays as it was)");
        command->add_option("BASE", base_, "The database both came from")
            ->type_name("DB")
            ->required();
        command->add_option("OURS", ours_, "Our database")->type_name("DB")->required();
        command->add_option("THEIRS", theirs_, "Their database")->type_name("DB")->required();
        command
            ->add_option("-o,--output", output_,
                         "Database to write (default: standard output); it may be OURS")
            ->type_name("FILE");
        command->footer(
            "What either side added, removed or changed is taken. The same record changed "
            "apart on both sides, or changed on one and removed on the other, is a conflict: "
            "each version that stands is written with its title line marked '[CONFLICT ours] ', "
            "'[CONFLICT theirs] ' or '[CONFLICT ours, removed by theirs] ' (and the other way "
            "round), and the conflicts are listed on standard error. The records follow OURS' "
            "order, records new in THEIRS after them.");
        return command;
    }

    int Run() override {
        const std::unique_ptr<StoreSession> base = OpenWhole(base_);
        // Each open depends on the one before, so a failure skips the rest and testing the last
        // pointer covers all three.
        const std::unique_ptr<StoreSession> ours = base ? OpenWhole(ours_) : nullptr;
        const std::unique_ptr<StoreSession> theirs = ours ? OpenWhole(theirs_) : nullptr;
        if (!theirs) {
            return kExitUsage;
        }
        const ThreeWayMergeResult merged =
            MergeThreeWays(base->Store(), ours->Store(), theirs->Store());
        std::string text;
        for (const auto& record : merged.records) {
            AppendRecordBlock(text, *record);
        }
        // Any failed write becomes kExitUsage: passing on the status from Write could be mistaken
        // for a merge with conflicts.
        if (Write(text) != 0) {
            return kExitUsage;
        }
        for (const MergeConflict& conflict : merged.conflicts) {
            // One side of a conflict may be null, but not both: the signature is taken from ours
            // when it is there, otherwise from theirs.
            const SignatureRecord& either =
                conflict.ours != nullptr ? *conflict.ours : *conflict.theirs;
            std::cerr << "merge3: conflict: " << either.Signature() << ": ours "
                      << Describe(conflict.ours) << ", theirs " << Describe(conflict.theirs)
                      << std::endl;
        }
        std::cerr << "merge3: " << merged.records.size() << " records written, "
                  << merged.conflicts.size() << " conflicts" << std::endl;
        return merged.conflicts.empty() ? 0 : kExitFailure;
    }

private:
    int Write(const std::string& text) const {
        if (output_.empty()) {
            return PrintOutput(text);
        }
        AtomicFileWriter out(output_);
        // Success needs both Open and Commit; if either fails, control falls through to the one
        // message, which carries the writer's error.
        if (out.Open()) {
            out.Write(text);
            if (out.Commit()) {
                return 0;
            }
        }
        return CannotWrite("'" + output_ + "'", out.Error());
    }

    std::string base_;
    std::string ours_;
    std::string theirs_;
    std::string output_;
};

}  // namespace

std::unique_ptr<Command> MakeMerge3Command() {
    return std::make_unique<Merge3Command>();
}
