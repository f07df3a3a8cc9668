#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the hint of a title line holds that reads back as no anchor and no
// shift (an unknown "$NAME", a word, a second anchor or shift), or nothing
// when the line has no hint or every part of it is read.
std::optional<std::string> UnreadHintPart(std::string_view titleLine);
