#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class LintLevel { Note, Warning, Error };

// "note", "warning", "error".
std::string_view LintLevelName(LintLevel level);
std::optional<LintLevel> LintLevelNamed(std::string_view name);

// One thing wrong with one record: a stable rule id, how bad it is, the
// record (its place in the store) and a one-line reason with its figure.
struct LintFinding {
    std::string rule;
    LintLevel level = LintLevel::Note;
    int record = 0;
    std::string reason;
};
