/*
 * Parses the text of a single rule and compares the records made from it, or the reason for its
 * refusal, with expected rows. Rule assembles the text, Outcome runs ParseYaraSource and
 * RecordsOfYaraRule on it and flattens the answer to strings, and each test loops over a table of
 * Case entries. No store or file takes part, so numbering and duplicates play no role here.
 */
#include "interchange/YaraRuleRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/YaraSyntax.h"

namespace {

// "title|signature|ep" per record, or "refused: reason".
std::vector<std::string> Outcome(const std::string& ruleText) {
    const YaraSource source = ParseYaraSource(ruleText);
    EXPECT_EQ(source.problem, "") << ruleText;
    EXPECT_EQ(source.rules.size(), 1u) << ruleText;
    // The checks above do not stop the function, and gtest's ASSERT macros cannot be used in one
    // that returns a value. This test keeps rules[0] from being read when there is no rule; the
    // empty result then fails the caller's comparison too, as every case expects at least one row.
    if (source.rules.size() != 1) {
        return {};
    }
    const YaraRuleRecords made = RecordsOfYaraRule(source.rules[0]);
    // A refusal stands for the whole rule: one unusable string yields a single "refused" row, even
    // where another string of the rule could have become a record.
    if (!made.refusal.empty()) {
        return {"refused: " + made.refusal};
    }
    std::vector<std::string> rows;
    for (const YaraRecord& record : made.records) {
        rows.push_back(record.title + "|" + record.signature + "|" +
                       (record.epOnly ? "ep" : "any"));
    }
    return rows;
}

// Callers indent the strings themselves, and further meta lines bring their own line break and
// indent. The sections follow the order YARA's grammar demands, and the meta section is left out
// when empty because the grammar wants at least one entry in it.
std::string Rule(const std::string& strings, const std::string& condition,
                 const std::string& meta = "") {
    return "rule R {\n" + (meta.empty() ? "" : "  meta:\n    " + meta + "\n") + "  strings:\n" +
           strings + "\n  condition:\n    " + condition + "\n}\n";
}

struct Case {
    std::string rule;
    std::vector<std::string> expected;
};

TEST(YaraRuleRecords, TheMappedConditionsGiveTheirRecords) {
    // Five bytes with mixed case and half-byte wildcards; the expected signatures show the hex
    // digits in upper case.
    const std::string one = "    $s = { 60 e8 ?? 4? ?F }";
    const std::string two = "    $a = { 01 02 }\n    $b = { 03 04 }\n    $c = { 05 06 }";
    // Bounds in the condition turn into wildcards around the five bytes. "$s at pe.entry_point +
    // 2" puts 2 in front, and "pe.entry_point + 9 <= filesize" counts from the entry point,
    // leaving 9 - 2 - 5 = 2 behind. "@s[i] + 7 <= filesize" counts from the match instead, so 7 -
    // 5 = 2 follow, whatever "@s[i] >= 1" adds in front. Any, all and N of them give the same
    // rows: one record per string, with the number asked for not kept.
    const std::vector<Case> cases = {
        {Rule(one, "$s"), {"[R]|60 E8 ?? 4? ?F|any"}},
        {Rule(one, "$s at pe.entry_point"), {"[R]|60 E8 ?? 4? ?F|ep"}},
        {Rule(one, "$s at entrypoint"), {"[R]|60 E8 ?? 4? ?F|ep"}},
        {Rule(one, "$s at pe.entry_point + 2 and pe.entry_point + 9 <= filesize"),
         {"[R]|?? ?? 60 E8 ?? 4? ?F ?? ??|ep"}},
        // A bound the bytes meet anyway adds nothing.
        {Rule(one, "$s at pe.entry_point and pe.entry_point + 3 <= filesize"),
         {"[R]|60 E8 ?? 4? ?F|ep"}},
        {Rule(one, "for any i in (1..#s) : (@s[i] >= 1 and @s[i] + 7 <= filesize)"),
         {"[R]|?? 60 E8 ?? 4? ?F ?? ??|any"}},
        {Rule(one, "for any j in (1..#s) : (@s[j] + 0x6 <= filesize)"),
         {"[R]|60 E8 ?? 4? ?F ??|any"}},
        {Rule(one, "for any i in (1..#s) : (@s[i] >= 3)"), {"[R]|?? ?? ?? 60 E8 ?? 4? ?F|any"}},
        {Rule(two, "any of them"), {"[R]|01 02|any", "[R]|03 04|any", "[R]|05 06|any"}},
        {Rule(two, "all of them"), {"[R]|01 02|any", "[R]|03 04|any", "[R]|05 06|any"}},
        {Rule(two, "2 of them"), {"[R]|01 02|any", "[R]|03 04|any", "[R]|05 06|any"}},
        {Rule(two, "any of ($a, $c)"), {"[R]|01 02|any", "[R]|05 06|any"}},
        {Rule("    $x1 = { 01 }\n    $x2 = { 02 }\n    $y = { 03 }", "any of ($x*) or $y"),
         {"refused: its condition is not one a record can hold ($s, $s at pe.entry_point, or "
          "any, all or N of them)"}},
        {Rule("    $x1 = { 01 }\n    $x2 = { 02 }", "all of ($x*)"), {"[R]|01|any", "[R]|02|any"}},
        // Anonymous strings, each its own record.
        {Rule("    $ = { 01 }\n    $ = { 02 }", "any of them"), {"[R]|01|any", "[R]|02|any"}},
        // Jumps of one length, and comments inside the hex string.
        {Rule("    $s = { 01 [3] 02 [2-2] 03 // end\n /* more */ 04 }", "$s"),
         {"[R]|01 ?? ?? ?? 02 ?? ?? 03 04|any"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.rule), c.expected) << c.rule;
    }
}

TEST(YaraRuleRecords, TitlesComeFromTheMetaElseTheName) {
    const std::string s = "    $s = { 01 }";
    // A title wins over a name, and a name over a description. A value that is a number or is
    // empty is passed over, which leaves the rule's own name. Plain text is put in brackets, while
    // "[T] // Hint ..." already has them and stays as it is. The brackets count towards the limit:
    // 259 letters make 261 characters, one more than the 260 allowed.
    const std::vector<Case> cases = {
        {Rule(s, "$s", "description = \"Packed by X\""), {"[Packed by X]|01|any"}},
        {Rule(s, "$s", "description = \"d\"\n    name = \"Named\""), {"[Named]|01|any"}},
        {Rule(s, "$s", "name = \"n\"\n    title = \"[T] // Hint = $EP_WIN + $10\""),
         {"[T] // Hint = $EP_WIN + $10|01|any"}},
        {Rule(s, "$s", "title = \"q \\\"x\\\" \\\\ \\x41\\xE9\""), {"[q \"x\" \\ A\xE9]|01|any"}},
        {Rule(s, "$s", "author = \"someone\"\n    version = 3\n    name = 5"), {"[R]|01|any"}},
        {Rule(s, "$s", "title = \"\""), {"[R]|01|any"}},
        {Rule(s, "$s", "title = \"two\\nlines\""),
         {"refused: its title holds a NUL byte or a line break"}},
        {Rule(s, "$s", "title = \"" + std::string(259, 'T') + "\""),
         {"refused: its title is longer than 260 characters"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.rule), c.expected) << c.rule;
    }
}

TEST(YaraRuleRecords, EverythingElseIsRefusedWithItsReason) {
    const std::string hex = "    $s = { 01 02 }";
    // One shared message for conditions of an unsupported form; faults in a string or an undefined
    // name have reasons of their own.
    const std::string other =
        "refused: its condition is not one a record can hold ($s, $s at pe.entry_point, or any, "
        "all or N of them)";
    // The limits are tried from both sides: with a single string, "0 of them" and "2 of them" are
    // refused, though "2 of them" is accepted above where three strings exist. With
    // "pe.entry_point + 2731" the two-byte string itself fits, and it is the added wildcards that
    // make it too long, hence the longer reason. The last two rules are written out because Rule
    // always writes a strings section and has no place for a modifier such as global.
    const std::vector<Case> cases = {
        {Rule("    $s = \"text\" wide", "$s"), {"refused: $s is a text string"}},
        {Rule("    $s = /ab+c/i", "$s"), {"refused: $s is a regular expression"}},
        {Rule("    $s = { 01 ( 02 | 03 ) }", "$s"), {"refused: $s holds alternatives ( | )"}},
        {Rule("    $s = { 01 [2-4] 02 }", "$s"),
         {"refused: $s holds a jump of varying length [2-4]"}},
        {Rule("    $s = { 01 [2-] 02 }", "$s"),
         {"refused: $s holds a jump of varying length [2-]"}},
        {Rule("    $s = { 01 [-] 02 }", "$s"), {"refused: $s holds a jump of varying length [-]"}},
        {Rule("    $s = { 01 [3000] 02 }", "$s"), {"refused: $s is longer than a record holds"}},
        {Rule("    $s = { ?? [2] ?? }", "$s"),
         {"refused: $s gives a signature with wildcards only"}},
        {Rule(hex, "$s at pe.entry_point + 2731"),
         {"refused: $s is longer than a record holds, with the bytes its condition adds"}},
        {Rule("    $a = { 01 }\n    $b = \"x\"", "any of them"), {"refused: $b is a text string"}},
        {Rule(hex, "$s and filesize < 100"), {other}},
        {Rule(hex, "$s at 0"), {other}},
        {Rule(hex, "$s in (0..100)"), {other}},
        {Rule(hex, "#s > 2"), {other}},
        {Rule(hex, "not $s"), {other}},
        {Rule(hex, "0 of them"), {other}},
        {Rule(hex, "2 of them"), {other}},
        {Rule(hex, "none of them"), {other}},
        {Rule(hex, "$s at pe.entry_point + 1.5"), {other}},
        {Rule(hex, "$t"), {"refused: its condition names $t, which it does not define"}},
        {"rule R { condition: pe.number_of_sections == 2 }", {other}},
        {"global rule R { strings: $s = { 01 } condition: $s }",
         {"refused: a global rule: every other rule takes on its condition"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.rule), c.expected) << c.rule;
    }
    // Unlike global, the private modifiers and the tags change nothing about the record, so they
    // are ignored and the rule is accepted.
    EXPECT_EQ(Outcome("private rule R : tag1 tag2 { strings: $s = { 01 } private condition: $s }"),
              std::vector<std::string>{"[R]|01|any"});
}

}  // namespace
