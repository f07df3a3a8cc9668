/*
 * Registers a subcommand that binds one required signature text during parsing; Run later formats
 * that text in one call and returns the status of printing it as the command's own.
 */
#include "cli/Command.h"
#include "cli/Output.h"
#include "text/SignatureDump.h"

namespace {

class DumpCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command =
            app.add_subcommand("dump", "Print a signature 16 bytes a line with its characters");
        command->add_option("SIGNATURE", signature_, "Signature text")
            ->type_name("SIGNATURE")
            ->required();
        return command;
    }

    int Run() override { return PrintOutput(FormatSignatureDump(signature_)); }

private:
    std::string signature_;
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand() {
    return std::make_unique<DumpCommand>();
}
