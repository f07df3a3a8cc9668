/*
 * Prints a database as sorted text lines, so that a line-based diff shows changes record by
 * record. Run opens the file through the base class, which also fills a string with the blocks
 * that were not read. Records come first, then those blocks, each squeezed onto one line by
 * OnOneLine. Nothing is printed until the whole text is built.
 */
#include <memory>
#include <string>

#include "cli/DatabaseCommand.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "diff/RecordSets.h"

namespace {

// The reject-list form of a block on one line: its lines joined by " / ".
std::string OnOneLine(std::string_view block) {
    std::string line;
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find("\r\n", start);
        end = end == std::string_view::npos ? block.size() : end;
        // Empty pieces are skipped, so a blank line or the block's closing line breaks add no
        // separator: "A\r\n\r\nB\r\n\r\n" becomes "A / B".
        if (end > start) {
            line += (line.empty() ? "" : " / ") + std::string(block.substr(start, end - start));
        }
        // When no line break was found, this steps past the block's end, which ends the loop.
        start = end + 2;
    }
    return line;
}

class DumpDbCommand : public DatabaseCommand {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "dump-db",
            "Print a database one record a line, sorted by signature, for 'git diff' (a "
            "textconv): SIGNATURE, ep_only, title line and comment, tab-separated");
        command->add_option("DB", database_, "Database file")->type_name("DB")->required();
        command->footer(
            "Blocks the reader does not take as records follow as '# not read: ' lines, so "
            "that a change to them shows too.");
        return command;
    }

    int Run() override {
        std::string rejects;
        const std::unique_ptr<StoreSession> session = OpenOther(database_, &rejects);
        if (!session) {
            return kExitFailure;
        }
        std::string out;
        for (const SignatureRecord* record : RecordsBySignature(session->Store())) {
            out.append(record->Signature()).append("\t");
            out.append(record->epOnly != 0 ? "true" : "false").append("\t");
            out.append(record->Title());
            // A record without a comment gets three fields and no trailing tab.
            if (!record->Comment().empty()) {
                out.append("\t").append(record->Comment());
            }
            out.append("\n");
        }
        for (std::size_t start = 0; start < rejects.size();) {
            // Each block ends with an empty line.
            std::size_t end = rejects.find("\r\n\r\n", start);
            // The four characters of the separator stay with their block, so the next search
            // starts on the following block. A last block without a separator runs to the end of
            // the text.
            end = end == std::string::npos ? rejects.size() : end + 4;
            out +=
                "# not read: " + OnOneLine(std::string_view(rejects).substr(start, end - start)) +
                "\n";
            start = end;
        }
        return PrintOutput(out);
    }

private:
    std::string database_;
};

}  // namespace

std::unique_ptr<Command> MakeDumpDbCommand() {
    return std::make_unique<DumpDbCommand>();
}
