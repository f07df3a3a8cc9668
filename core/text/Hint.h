#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The anchor names of every anchor box, in item order; index 0 is "no anchor".
inline constexpr std::array<std::string_view, 9> kAnchorNames = {
    "",          "$EP_DOS",    "$EP_WIN", "$FILE_HDR_SIZE", "$FILE_OS_SIZE", "$FILE_START",
    "$HDR_SIZE", "$HDR_START", "$PREV",
};

// Appends " // Hint = ANCHOR + $SHIFT" (each part only when given) to a
// bracketed title line; the line is cut to the 260 characters of a title.
void AppendHint(std::string& titleLine, std::string_view anchor, std::string_view shift);

// The title line a merge gets from a typed or chosen title: the text up to
// any NUL or inner line break, trimmed and cut to a title's 260 characters, everything after its
// last "]" dropped (an old hint goes with it), "[" and "]" added where
// missing; then, when an anchor is chosen or a shift typed, " // Hint = ",
// the anchor and the shift written so that ParseHint reads back the same
// anchor and shift ("$10" or "10" as " + $0010", "- $10" as " - $0010").
// Never longer than 260 characters; empty for a text of white space only.
std::string ComposeTitleLine(std::string_view text, const std::optional<std::string_view>& anchor,
                             std::string_view shift);

// Splits a title line into the bracketed title, the shift as "$%04X" (or
// "- $%04X") and the anchor index; the hint is what follows the first
// "] // Hint = ". A line without one is a title without a hint: the shift
// stays empty and `anchorIndex` is left alone.
void ParseHint(std::string_view titleLine, std::string& title, std::string& shift,
               int& anchorIndex);
