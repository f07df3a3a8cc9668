#pragma once

#include <optional>
#include <string>
#include <string_view>
#include "text/Limits.h"

// Turns a compact signature ("60E8....5D", "?", "." and ":" for a wild nibble)
// into pairs each followed by a blank ("60 E8 ?? ?? 5D "). White space
// (blanks, tabs, line breaks) is dropped first, so a hex editor's "60 E8 00"
// converts as "60E800" does; an odd text then gets a final "?"; nothing else
// is changed. A source with nothing but white space fails. A source longer
// than the output allows is converted up to the last whole pair that fits.
std::optional<std::string> ConvertCompactSignature(std::string_view source);

// What keeps a source from being a compact signature, in one line: the first
// character that is neither white space, a hexadecimal digit nor one of the
// wildcards "?", "." and ":"; empty when there is none.
std::string CompactSignatureFault(std::string_view source);
