#pragma once

#include <optional>
#include <string>
#include <string_view>
#include "text/Limits.h"

// Turns a compact signature ("60E8....5D", "?", "." and ":" for a wild nibble)
// into pairs each followed by a blank ("60 E8 ?? ?? 5D "). Line breaks (CR,
// LF) are dropped first; an odd text then gets a final "?"; nothing else is
// changed or checked. A source with nothing but line breaks fails. A source
// longer than the output allows is converted up to the last whole pair that fits.
std::optional<std::string> ConvertCompactSignature(std::string_view source);
