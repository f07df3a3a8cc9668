#pragma once

#include <vector>

#include "quality/LintFinding.h"
#include "text/BytePattern.h"

// Longest run of "??" between fixed bytes that a signature may hold.
inline constexpr int kMaxWildcardRun = 8;

// The findings about one record's signature, as ParseBytePattern read its
// text: malformed, weak, wildcard-run, mostly-wildcards, leading-wildcards,
// trailing-wildcards. `bits` gets the information it carries (0 when
// malformed).
std::vector<LintFinding> SignatureFindings(int record, const ParsedPattern& parsed, bool epOnly,
                                           int& bits);
