#pragma once

#include <string>
#include <vector>

#include "interchange/YaraSyntax.h"

struct YaraRecord {
    std::string title;
    std::string signature;
    bool epOnly = false;
};

// The records a rule stands for, or why it stands for none.
struct YaraRuleRecords {
    std::vector<YaraRecord> records;
    // Empty when the rule gave its records.
    std::string refusal;
};

// The records of a rule whose strings are hex strings of bytes, nibble
// wildcards and fixed jumps, and whose condition is one of:
// - `$s at pe.entry_point` (or `at entrypoint`): one ep_only record; a
//   `+ N` after the entry point puts N "??" before the bytes, and
//   `and pe.entry_point + M <= filesize` that many after them as M asks;
// - `$s`, or `any`, `all` or `N of them` (or of a list of strings): one
//   record looked for anywhere per string;
// - `for any i in (1..#s) : (@s[i] >= N and @s[i] + M <= filesize)`, either
//   part alone too: one such record, with the "??" the bounds ask for.
// These are the conditions the YARA export writes. The title is the rule's
// `title`, `name` or `description` meta, the first there is, else its name;
// one that does not start with "[" is put between brackets. Anything else
// (another condition, a text string or a regular expression, alternatives, a
// jump of varying length, a global rule, a title or signature a record cannot
// hold) refuses the rule with the reason.
YaraRuleRecords RecordsOfYaraRule(const YaraRule& rule);
