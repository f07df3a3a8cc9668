#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Completion.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "quality/ActiveCodeModel.h"

int main(int argc, char** argv) {
    CLI::App app("ruvo-sig: the signature organizer's database operations for scripts", "ruvo-sig");
    app.set_version_flag("--version", std::string("ruvo-sig ") + RUVO_VERSION);
    app.require_subcommand(1);

    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(MakeMergeCommand());
    commands.push_back(MakeMakeCommand());
    commands.push_back(MakeConvertCommand());
    commands.push_back(MakeDiffCommand());
    commands.push_back(MakeDumpCommand());
    commands.push_back(MakeOffsetCommand());
    commands.push_back(MakeExportCommand());
    commands.push_back(MakeImportCommand());
    commands.push_back(MakeScanCommand());
    commands.push_back(MakeTestCommand());
    commands.push_back(MakeLintCommand());
    commands.push_back(MakeCompareCommand());
    commands.push_back(MakeMerge3Command());
    commands.push_back(MakeDumpDbCommand());
    std::vector<CLI::App*> subcommands;
    for (const auto& command : commands) {
        subcommands.push_back(command->Register(app));
    }
    // Answered once read, with every subcommand defined: what packaging
    // installs for the shells. Hidden from the help, which is for users.
    app.add_option_function<std::string>(
           "--completion",
           [&app](const std::string& shell) {
               if (const int status = PrintOutput(CompletionScript(app, shell)); status != 0) {
                   throw CLI::RuntimeError(status);
               }
               throw CLI::Success();
           },
           "Print the completion script for SHELL")
        ->check(CLI::IsMember(
            std::vector<std::string>(std::begin(kCompletionShells), std::end(kCompletionShells))))
        ->group("")
        ->trigger_on_parse();

    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& error) {
        // An option answered while it was read (lint --list-rules) has said what failed.
        return error.get_exit_code();
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error);
        }
        return Fail(kExitUsage, std::string(error.what()) + "; run 'ruvo-sig --help' for usage.");
    }
    // A code model file named but refused is said; the built-in one prices meanwhile.
    if (const std::string refused = LoadCodeModel(); !refused.empty()) {
        std::cerr << "ruvo-sig: " << refused << std::endl;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (subcommands[i]->parsed()) {
            // Files are staged and renamed into place only once whole, so a
            // command that runs out of memory has replaced nothing.
            try {
                const int status = commands[i]->Run();
                if (status == 0) {
                    // Everything is written and in place: the memory of the
                    // stores goes back with the process, whole, rather than
                    // a record at a time. Not after a failure, whose staged
                    // files their writers remove as they go.
                    std::exit(status);
                }
                return status;
            } catch (const std::bad_alloc&) {
                return Fail(kExitFailure,
                            "not enough memory; the command stopped and replaced no file.");
            }
        }
    }
    return kExitUsage;
}
