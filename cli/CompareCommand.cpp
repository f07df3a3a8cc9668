/*
 * Loads two databases into sessions of their own, has CompareRecordSets sort the records into
 * added, removed, changed and resigned groups, and prints those groups as tab-separated text or as
 * one JSON object a line. The comparison refers to records by pointer, so both sessions stay in
 * scope until the output has been built. The small helpers above the class each render one record
 * or pair, and the command only picks the format and the exit status.
 */
#include <iostream>
#include <string>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "diff/RecordSets.h"
#include "scan/JsonText.h"

namespace {

// Any nonzero epOnly counts as true. The word is written without quotes, so the JSON helpers can
// use it as a boolean literal and the text lines as a plain column.
const char* EpOnlyText(const SignatureRecord& record) {
    return record.epOnly != 0 ? "true" : "false";
}

// No quotes are added around the title and signature, so the two JSON helpers must supply them.
// There is no line break either, because Json wraps the object in an "added" or "removed" object
// first.
std::string RecordJson(const SignatureRecord& record) {
    return "{\"title\": " + JsonFromTitle(record.Title()) + ", \"ep_only\": " + EpOnlyText(record) +
           ", \"signature\": " + JsonFromBytes(record.Signature()) + "}";
}

// The signature comes from the newer record: the two records of the pair may spell it in different
// letter case. The closing "}}}" ends "new", "changed" and the line's own object.
std::string ChangedJson(const RecordPair& pair) {
    return "{\"changed\": {\"signature\": " + JsonFromBytes(pair.after->Signature()) +
           ", \"old\": {\"title\": " + JsonFromTitle(pair.before->Title()) +
           ", \"ep_only\": " + EpOnlyText(*pair.before) +
           "}, \"new\": {\"title\": " + JsonFromTitle(pair.after->Title()) +
           ", \"ep_only\": " + EpOnlyText(*pair.after) + "}}}\n";
}

// One title serves both sides, since a pair of this kind is two signatures under the same title.
std::string ResignedJson(const RecordPair& pair) {
    return "{\"signature_changed\": {\"title\": " + JsonFromTitle(pair.after->Title()) +
           ", \"old\": " + JsonFromBytes(pair.before->Signature()) +
           ", \"new\": " + JsonFromBytes(pair.after->Signature()) + "}}\n";
}

// The mark is made a std::string first; a bare char plus "\t" would be pointer arithmetic rather
// than joining text.
std::string RecordLine(char mark, const SignatureRecord& record) {
    return std::string(1, mark) + "\t" + std::string(record.Title()) + "\t" + EpOnlyText(record) +
           "\t" + std::string(record.Signature()) + "\n";
}

class CompareCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "compare",
            "List the records added, removed and changed between two databases (a record is "
            "known by its signature apart from letter case); exit 0 when they hold the same "
            "records, 1 when not, 2 on an error");
        // CLI11 keeps references to these members and fills them while parsing, so the command
        // object has to outlive the parse.
        command->add_option("OLD", older_, "The older database")->type_name("DB")->required();
        command->add_option("NEW", newer_, "The newer database")->type_name("DB")->required();
        command->add_flag("--json", json_, "One JSON object a line, the last a summary");
        command->footer(
            "Text lines, tab-separated: '+ TITLE EP_ONLY SIGNATURE' added, '- ...' removed, "
            "'~ SIGNATURE OLD_TITLE OLD_EP_ONLY NEW_TITLE NEW_EP_ONLY' changed, then "
            "'> TITLE OLD_SIGNATURE NEW_SIGNATURE' for a title that lost one signature and "
            "gained another (those records are listed as removed and added too).");
        return command;
    }

    int Run() override {
        // OpenOther is used for both sides, which leaves the session inherited from
        // DatabaseCommand empty. The second database is read only if the first one loaded, so a
        // single null check covers both and only one failure is reported.
        const std::unique_ptr<StoreSession> older = OpenOther(older_);
        const std::unique_ptr<StoreSession> newer = older ? OpenOther(newer_) : nullptr;
        if (!newer) {
            // A read failure returns the usage status because kExitFailure already means "the
            // databases differ" for this command. The same holds for failed output below.
            return kExitUsage;
        }
        const RecordSetComparison comparison = CompareRecordSets(older->Store(), newer->Store());
        std::string out = json_ ? Json(comparison) : Text(comparison);
        if (PrintOutput(out) != 0) {
            return kExitUsage;
        }
        // The counts go to standard error, which keeps standard output to record lines or JSON
        // objects that another program can read.
        std::cerr << "compare: " << comparison.added.size() << " added, "
                  << comparison.removed.size() << " removed, " << comparison.changed.size()
                  << " changed; " << comparison.resigned.size() << " titles with another signature"
                  << std::endl;
        return comparison.Same() ? 0 : kExitFailure;
    }

private:
    // Groups come out in a fixed order. A title whose signature changed appears three times: as a
    // '+' line, a '-' line and a '>' line, so adding up all the lines overstates the number of
    // differences.
    static std::string Text(const RecordSetComparison& comparison) {
        std::string out;
        for (const SignatureRecord* record : comparison.added) {
            out += RecordLine('+', *record);
        }
        for (const SignatureRecord* record : comparison.removed) {
            out += RecordLine('-', *record);
        }
        for (const RecordPair& pair : comparison.changed) {
            // The signature comes first here, unlike in RecordLine, because it is what the two
            // records share; the old and new title and flag follow as two column pairs.
            out += "~\t" + std::string(pair.after->Signature()) + "\t" +
                   std::string(pair.before->Title()) + "\t" + EpOnlyText(*pair.before) + "\t" +
                   std::string(pair.after->Title()) + "\t" + EpOnlyText(*pair.after) + "\n";
        }
        for (const RecordPair& pair : comparison.resigned) {
            out += ">\t" + std::string(pair.after->Title()) + "\t" +
                   std::string(pair.before->Signature()) + "\t" +
                   std::string(pair.after->Signature()) + "\n";
        }
        return out;
    }

    static std::string Json(const RecordSetComparison& comparison) {
        std::string out;
        for (const SignatureRecord* record : comparison.added) {
            out += "{\"added\": " + RecordJson(*record) + "}\n";
        }
        for (const SignatureRecord* record : comparison.removed) {
            out += "{\"removed\": " + RecordJson(*record) + "}\n";
        }
        for (const RecordPair& pair : comparison.changed) {
            out += ChangedJson(pair);
        }
        for (const RecordPair& pair : comparison.resigned) {
            out += ResignedJson(pair);
        }
        // The summary is written even when the four groups are empty, and is then the only line. A
        // reader can take it as the sign that the list is complete.
        out += "{\"summary\": {\"added\": " + std::to_string(comparison.added.size()) +
               ", \"removed\": " + std::to_string(comparison.removed.size()) +
               ", \"changed\": " + std::to_string(comparison.changed.size()) +
               ", \"signature_changed\": " + std::to_string(comparison.resigned.size()) + "}}\n";
        return out;
    }

    std::string older_;
    std::string newer_;
    bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeCompareCommand() {
    return std::make_unique<CompareCommand>();
}
