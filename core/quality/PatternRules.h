#pragma once

#include <string_view>
#include <vector>

#include "quality/LintFinding.h"

// Longest run of "??" between fixed bytes that a signature may hold.
inline constexpr int kMaxWildcardRun = 8;

// The findings about one record's signature text: malformed, weak,
// wildcard-run, mostly-wildcards, leading-wildcards, trailing-wildcards.
// `bits` gets the information the signature carries (0 when malformed).
std::vector<LintFinding> SignatureFindings(int record, std::string_view signature, bool epOnly,
                                           int& bits);
