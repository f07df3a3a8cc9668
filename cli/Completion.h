#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

// The shells completion scripts are made for.
inline constexpr std::string_view kCompletionShells[] = {"bash", "zsh", "fish"};

// The completion script of `app` for `shell` (one of kCompletionShells), made
// from the app's own definitions: every subcommand and option, the values of
// an option that takes one of a set, files or folders where an option's or
// argument's type says FILE, DB, PATH or FOLDER.
std::string CompletionScript(CLI::App& app, std::string_view shell);
