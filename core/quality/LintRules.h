#pragma once

#include <span>
#include <string>

#include "quality/LintFinding.h"

// Every rule lint applies, in the order a record's findings are listed.
enum class LintRule {
    BadHint,
    Malformed,
    Weak,
    WildcardRun,
    MostlyWildcards,
    LeadingWildcards,
    TrailingWildcards,
    Ambiguous,
    Redundant,
    CleanHits,
};

struct LintRuleEntry {
    LintRule rule;
    const char* id;  // stable: scripts that read lint's output rely on it
    LintLevel level;
    const char* meaning;  // one line
};

std::span<const LintRuleEntry> LintRules();
const LintRuleEntry& LintRuleOf(LintRule rule);

// A finding of the rule, with the rule's id and level.
LintFinding MakeFinding(LintRule rule, int record, std::string reason);
