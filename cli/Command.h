#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

// One subcommand of ruvo-sig: it declares its options, then runs once parsed.
class Command {
public:
    virtual ~Command() = default;
    // Adds the subcommand to `app` and returns it.
    virtual CLI::App* Register(CLI::App& app) = 0;
    // Returns the exit status.
    virtual int Run() = 0;
};

std::unique_ptr<Command> MakeMergeCommand();
std::unique_ptr<Command> MakeMakeCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeDiffCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeOffsetCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeImportCommand();
std::unique_ptr<Command> MakeScanCommand();
std::unique_ptr<Command> MakeTestCommand();
std::unique_ptr<Command> MakeLintCommand();
std::unique_ptr<Command> MakeCompareCommand();
std::unique_ptr<Command> MakeMerge3Command();
std::unique_ptr<Command> MakeDumpDbCommand();
