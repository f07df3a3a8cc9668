/*
 * Holds the table of lint rules and builds findings from it. A rule's enum value is its row
 * number, so id and level are looked up by position and callers of MakeFinding supply only the
 * record and the reason. The table is static, so the span and references handed out stay valid for
 * the whole run.
 */
#include "quality/LintRules.h"

#include <utility>

namespace {

// Rows must stand in the order of LintRule: Weak is 2 and so reads the third row. The `rule` field
// is not checked on lookup, so a misplaced row would give findings another rule's id and level. A
// new rule needs its row at the matching position.
constexpr LintRuleEntry kRules[] = {
    {LintRule::BadHint, "bad-hint", LintLevel::Error,
     "the title's hint reads back as no anchor or shift"},
    {LintRule::Malformed, "malformed", LintLevel::Error,
     "the signature is no pattern (odd groups, not hex, or only wildcards)"},
    {LintRule::Weak, "weak", LintLevel::Warning,
     "fewer bits than a record wants: 32 at the entry point, 34 anywhere, the lesser of the "
     "uniform count and the code model's"},
    {LintRule::WildcardRun, "wildcard-run", LintLevel::Warning, "more than 8 \"??\" in a row"},
    {LintRule::MostlyWildcards, "mostly-wildcards", LintLevel::Warning,
     "more \"??\" than fixed bytes"},
    {LintRule::LeadingWildcards, "leading-wildcards", LintLevel::Note,
     "a record matched anywhere starts with \"??\", which only costs time"},
    {LintRule::TrailingWildcards, "trailing-wildcards", LintLevel::Note,
     "ends with \"??\", which only asks for a longer file"},
    {LintRule::Ambiguous, "ambiguous", LintLevel::Warning,
     "a record with another title matches every file this one matches"},
    {LintRule::Redundant, "redundant", LintLevel::Note,
     "a record with the same title matches every file this one matches"},
    {LintRule::CleanHits, "clean-hits", LintLevel::Error,
     "matches files of the clean folders (with --clean)"},
};

}  // namespace

std::span<const LintRuleEntry> LintRules() {
    return kRules;
}

const LintRuleEntry& LintRuleOf(LintRule rule) {
    return kRules[static_cast<std::size_t>(rule)];
}

LintFinding MakeFinding(LintRule rule, int record, std::string reason) {
    const LintRuleEntry& entry = LintRuleOf(rule);
    return {entry.id, entry.level, record, std::move(reason)};
}
