#pragma once

#include <vector>

#include "quality/CodeModel.h"
#include "quality/LintFinding.h"
#include "quality/SignatureStrength.h"
#include "text/BytePattern.h"

// Longest run of "??" between fixed bytes that a signature may hold.
inline constexpr int kMaxWildcardRun = 8;

// The findings about one record's signature, as ParseBytePattern read its
// text: malformed, weak, wildcard-run, mostly-wildcards, leading-wildcards,
// trailing-wildcards. Weak is decided by the bits `model` gives it.
// `strength` gets what it is worth (nothing when malformed), the model's
// bits up to `upTo` (at least kBitsToJudge).
std::vector<LintFinding> SignatureFindings(int record, const ParsedPattern& parsed, bool epOnly,
                                           const CodeModel& model, PatternStrength& strength,
                                           double upTo = CodeModel::kBitsCap);
