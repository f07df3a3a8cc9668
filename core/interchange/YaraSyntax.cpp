/*
 * Reads a rules text with a recursive-descent parser that looks one token ahead. The parser takes
 * that first token when it is built. Parse then runs over the top level, and ParseRule passes the
 * sections on to ParseMeta, ParseStrings and ParseCondition, which all move the same current token
 * forward. The first fault sticks: it turns the current token into End, so the loops run out, and
 * Parse gives back the problem with no rules at all.
 */
#include "interchange/YaraSyntax.h"

#include <algorithm>
#include <iterator>

namespace {

// Keywords come from the lexer as plain identifiers, so the parser checks this list itself where a
// rule or a meta entry is named; "rule condition {" faults here.
constexpr std::string_view kKeywords[] = {
    "all",       "and",      "any",         "ascii",     "at",         "base64",     "base64wide",
    "condition", "contains", "defined",     "endswith",  "entrypoint", "false",      "filesize",
    "for",       "fullword", "global",      "icontains", "iendswith",  "iequals",    "import",
    "in",        "include",  "istartswith", "matches",   "meta",       "nocase",     "none",
    "not",       "of",       "or",          "private",   "rule",       "startswith", "strings",
    "them",      "true",     "wide",        "xor",       "int8",       "int16",      "int32",
    "uint8",     "uint16",   "uint32",      "int8be",    "int16be",    "int32be",    "uint8be",
    "uint16be",  "uint32be",
};

// The words SkipModifiers takes after a string's value. Another word there ends the modifiers, and
// ParseStrings then faults on it unless it is "condition".
constexpr std::string_view kStringModifiers[] = {
    "nocase", "wide", "ascii", "fullword", "private", "xor", "base64", "base64wide",
};

template <std::size_t N>
bool Contains(const std::string_view (&words)[N], std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

class YaraParser {
public:
    explicit YaraParser(std::string_view text) : lexer_(text) { Advance(); }

    YaraSource Parse() {
        YaraSource source;
        while (Ok() && current_.kind != YaraTokenKind::End) {
            if (IsWord("import")) {
                Advance();
                Expect(YaraTokenKind::Text, "a module's name in quotes");
            } else if (IsWord("include")) {
                Fault("an include is not followed: bring the included file in on its own");
            } else {
                YaraRule rule;
                ParseRule(rule);
                source.rules.push_back(std::move(rule));
            }
        }
        // A lexer failure goes first: Fault records nothing once the lexer has failed, so problem_
        // would be empty then.
        if (lexer_.Failed()) {
            source.problem = lexer_.Problem();
            source.problemAt = lexer_.ProblemPlace();
        } else if (!problem_.empty()) {
            source.problem = problem_;
            source.problemAt = problemAt_;
        }
        // A rule that faulted half way was still pushed by the loop above, so the list is emptied
        // rather than handed out with a partial rule in it.
        if (!source.problem.empty()) {
            source.rules.clear();
        }
        return source;
    }

private:
    bool Ok() const { return problem_.empty() && !lexer_.Failed(); }
    // valueNext is true only for the token after a string's '=', the one place where a '{' is
    // wanted as the start of a hex string and not as punctuation.
    void Advance(bool valueNext = false) { current_ = lexer_.Next(valueNext); }
    bool IsWord(std::string_view word) const {
        return current_.kind == YaraTokenKind::Identifier && current_.text == word;
    }
    bool IsPunct(std::string_view punct) const {
        return current_.kind == YaraTokenKind::Punct && current_.text == punct;
    }

    // Only the first problem is kept, since later ones would merely follow from it. The quoted
    // token is cut at 40 characters to keep the message short.
    void Fault(const std::string& problem) {
        if (Ok()) {
            problem_ = problem + (current_.kind == YaraTokenKind::End
                                      ? " (at the end of the text)"
                                      : " (at '" + std::string(current_.text.substr(0, 40)) + "')");
            problemAt_ = current_.at;
        }
        // With an End token no IsWord or IsPunct holds, so a caller that goes on after a failed
        // Expect, as ParseRule does after "meta", finds nothing to take.
        current_ = {YaraTokenKind::End, {}, current_.at};
    }

    // Takes a token of `kind` (and `text`, when given), or faults saying what was wanted.
    bool Expect(YaraTokenKind kind, std::string_view wanted, std::string_view text = {},
                bool valueNext = false) {
        if (!Ok()) {
            return false;
        }
        if (current_.kind != kind || (!text.empty() && current_.text != text)) {
            Fault("expected " + std::string(wanted));
            return false;
        }
        // valueNext concerns the token after the one just matched, because this call already reads
        // it.
        Advance(valueNext);
        return true;
    }

    void ParseRule(YaraRule& rule) {
        // Taken before the modifiers, so the place is that of "private" or "global" where the rule
        // starts with one.
        rule.at = current_.at;
        while (IsWord("private") || IsWord("global")) {
            rule.global = rule.global || IsWord("global");
            Advance();
        }
        if (!Expect(YaraTokenKind::Identifier, "'rule'", "rule")) {
            return;
        }
        if (current_.kind != YaraTokenKind::Identifier || Contains(kKeywords, current_.text)) {
            Fault("expected the rule's name");
            return;
        }
        rule.name = current_.text;
        Advance();
        if (IsPunct(":")) {
            Advance();
            if (current_.kind != YaraTokenKind::Identifier) {
                Fault("expected a tag");
                return;
            }
            // Tags are passed over and not kept; at least one must follow the ':'.
            while (current_.kind == YaraTokenKind::Identifier) {
                Advance();
            }
        }
        if (!Expect(YaraTokenKind::Punct, "'{'", "{")) {
            return;
        }
        // The sections are accepted in this order only: meta and strings may each be absent, the
        // condition may not.
        if (IsWord("meta")) {
            Advance();
            Expect(YaraTokenKind::Punct, "':'", ":");
            ParseMeta(rule);
        }
        if (IsWord("strings")) {
            Advance();
            Expect(YaraTokenKind::Punct, "':'", ":");
            ParseStrings(rule);
        }
        if (!Expect(YaraTokenKind::Identifier, "'condition'", "condition") ||
            !Expect(YaraTokenKind::Punct, "':'", ":")) {
            return;
        }
        ParseCondition(rule);
    }

    void ParseMeta(YaraRule& rule) {
        // The body runs before the test, so an empty meta section is a fault. Both words that end
        // the loop are keywords and cannot be taken for a meta name.
        do {
            if (current_.kind != YaraTokenKind::Identifier || Contains(kKeywords, current_.text)) {
                Fault("expected a meta name");
                return;
            }
            YaraMeta meta;
            meta.key = current_.text;
            Advance();
            if (!Expect(YaraTokenKind::Punct, "'='", "=")) {
                return;
            }
            if (IsPunct("-")) {
                // The sign is stored first and the number is appended to it below, so "-5" is kept
                // as "-5"; a sign before a text or true is a fault.
                meta.value = "-";
                Advance();
                if (current_.kind != YaraTokenKind::Number) {
                    Fault("expected a number");
                    return;
                }
            }
            if (current_.kind == YaraTokenKind::Text) {
                meta.value = UnquotedYaraText(current_.text);
                meta.isText = true;
            } else if (current_.kind == YaraTokenKind::Number || IsWord("true") ||
                       IsWord("false")) {
                meta.value += current_.text;
            } else {
                Fault("expected a text, a number, true or false");
                return;
            }
            Advance();
            rule.meta.push_back(std::move(meta));
        } while (Ok() && !IsWord("strings") && !IsWord("condition"));
    }

    void ParseStrings(YaraRule& rule) {
        do {
            // A name ending in '*' stands for a set of strings, as in "$a*" in a condition, so it
            // cannot define one.
            if (current_.kind != YaraTokenKind::StringId || current_.text.back() == '*') {
                Fault("expected a string's name ($name)");
                return;
            }
            YaraString string;
            string.id = current_.text;
            string.at = current_.at;
            Advance();
            if (!Expect(YaraTokenKind::Punct, "'='", "=", true)) {
                return;
            }
            if (current_.kind == YaraTokenKind::Text) {
                string.kind = YaraString::Kind::Text;
            } else if (current_.kind == YaraTokenKind::Regex) {
                string.kind = YaraString::Kind::Regex;
            } else if (current_.kind == YaraTokenKind::HexString) {
                string.kind = YaraString::Kind::Hex;
                // Drops the two braces and keeps the blanks: "{ 4D 5A }" has 9 characters, and the
                // 7 from position 1 give " 4D 5A ". For texts and regular expressions only the
                // kind is kept.
                string.hex = current_.text.substr(1, current_.text.size() - 2);
            } else {
                Fault("expected a text, a hex string or a regular expression");
                return;
            }
            Advance();
            SkipModifiers();
            rule.strings.push_back(std::move(string));
        } while (Ok() && !IsWord("condition"));
    }

    // Modifiers and their arguments: xor(1-5), base64("alphabet").
    void SkipModifiers() {
        while (Ok() && current_.kind == YaraTokenKind::Identifier &&
               Contains(kStringModifiers, current_.text)) {
            Advance();
            if (!IsPunct("(")) {
                continue;
            }
            Advance();
            // Arguments are skipped unchecked up to the first ')'. The End test stops the loop on
            // an unclosed list, which the Expect below then reports.
            while (Ok() && !IsPunct(")") && current_.kind != YaraTokenKind::End) {
                Advance();
            }
            Expect(YaraTokenKind::Punct, "')'", ")");
        }
    }

    void ParseCondition(YaraRule& rule) {
        int depth = 0;
        while (Ok() && current_.kind != YaraTokenKind::End) {
            // A '}' ends the condition at any depth; an open '(' is reported after the loop.
            if (IsPunct("}")) {
                break;
            }
            if (IsPunct("{")) {
                Fault("a '{' in a condition");
                return;
            }
            // Counts open parentheses: "(a or (b)" goes 1, 2, 1 and is refused after the loop for
            // the 1 left, while "a)" falls to -1 and faults at once.
            depth += IsPunct("(") ? 1 : IsPunct(")") ? -1 : 0;
            if (depth < 0) {
                Fault("a ')' closes nothing");
                return;
            }
            rule.condition.push_back({current_.kind, std::string(current_.text)});
            Advance();
        }
        if (!Ok()) {
            return;
        }
        if (rule.condition.empty()) {
            Fault("expected a condition");
            return;
        }
        if (depth > 0) {
            Fault("a '(' is not closed");
            return;
        }
        // Also catches a text that ended before the '}'. Taking the brace loads the first token of
        // the next rule for Parse.
        Expect(YaraTokenKind::Punct, "'}'", "}");
    }

    YaraLexer lexer_;
    YaraToken current_;
    std::string problem_;
    YaraPlace problemAt_;
};

}  // namespace

// Names, values and condition tokens are copied into strings of their own, so the rules do not
// lean on `text` after the call.
YaraSource ParseYaraSource(std::string_view text) {
    return YaraParser(text).Parse();
}
