/*
 * Converts the compact signatures given as arguments and prints the results in the same order. The
 * lines are collected first and printed together, so one bad signature ends the run before any
 * converted line is written.
 */
#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "interchange/ConvertCompactSignature.h"

namespace {

class ConvertCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "convert", "Convert compact signatures (60E8....5D) into signature text, one a line");
        command->add_option("TEXT", texts_, "Compact signatures")
            ->type_name("SIGNATURE")
            ->required();
        return command;
    }

    int Run() override {
        std::string output;
        for (const std::string& text : texts_) {
            // This check comes first because it can name what is wrong. A text that passes it and
            // still yields no result is reported below as empty.
            if (const std::string fault = CompactSignatureFault(text); !fault.empty()) {
                return Fail(kExitFailure, "cannot convert '" + text + "': " + fault + ".");
            }
            const auto converted = ConvertCompactSignature(text);
            if (!converted) {
                return Fail(kExitFailure,
                            "cannot convert an empty text; give a compact signature such as "
                            "60E8....5D.");
            }
            // append returns the string itself, so the line break lands on output and not on a
            // temporary.
            output.append(*converted).push_back('\n');
        }
        return PrintOutput(output);
    }

private:
    std::vector<std::string> texts_;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() {
    return std::make_unique<ConvertCommand>();
}
