/*
 * Registers a subcommand that takes two signature texts and prints a tab-separated table with a
 * merge line under it. Parsing fills the two strings that Register binds, so Run relies on having
 * been called after a successful parse. Run wraps each text in a record, builds one SignatureDiff
 * from both and collects the whole output in a string before a single print.
 */
#include "cli/Command.h"
#include "cli/Output.h"
#include "diff/SignatureDiff.h"

namespace {

class DiffCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "diff", "Compare two signatures byte by byte and print the table and their merge");
        command->add_option("SIGNATURE1", first_, "First signature text")
            ->type_name("SIGNATURE")
            ->required();
        command->add_option("SIGNATURE2", second_, "Second signature text")
            ->type_name("SIGNATURE")
            ->required();
        return command;
    }

    int Run() override {
        SignatureRecord first;
        SignatureRecord second;
        first.SetSignature(first_);
        second.SetSignature(second_);
        const SignatureDiff diff(first, second);
        std::string output;
        for (std::size_t column = 0; column < kDiffColumnNames.size(); ++column) {
            // The tab goes before every cell but the first, so no line ends in a stray separator.
            // The rows below follow the same pattern and line up with this header.
            output.append(column == 0 ? "" : "\t").append(kDiffColumnNames[column]);
        }
        output.push_back('\n');
        for (int row = 0; row < diff.RowCount(); ++row) {
            for (int column = 0; column < static_cast<int>(kDiffColumnNames.size()); ++column) {
                output.append(column == 0 ? "" : "\t").append(diff.CellText(row, column));
            }
            output.push_back('\n');
        }
        output.append("merge = ").append(diff.Merge().Signature()).push_back('\n');
        return PrintOutput(output);
    }

private:
    std::string first_;
    std::string second_;
};

}  // namespace

std::unique_ptr<Command> MakeDiffCommand() {
    return std::make_unique<DiffCommand>();
}
