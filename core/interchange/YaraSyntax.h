#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/YaraLexer.h"

struct YaraMeta {
    std::string key;
    // A text with its escapes undone; a number or true/false as written.
    std::string value;
    bool isText = false;
};

struct YaraString {
    enum class Kind { Text, Hex, Regex };
    std::string id;  // "$name"
    Kind kind = Kind::Text;
    // A hex string's text between its braces.
    std::string hex;
    YaraPlace at;
};

// A condition's token, its text copied.
struct YaraConditionToken {
    YaraTokenKind kind = YaraTokenKind::End;
    std::string text;
};

struct YaraRule {
    std::string name;
    YaraPlace at;
    bool global = false;
    std::vector<YaraMeta> meta;
    std::vector<YaraString> strings;
    std::vector<YaraConditionToken> condition;
};

struct YaraSource {
    std::vector<YaraRule> rules;
    // Empty when the whole text was read; else what stopped it, and where.
    std::string problem;
    YaraPlace problemAt;
};

// The rules of a YARA rules text, read by the language's grammar down to each
// rule's parts: imports, rule modifiers and tags, meta, strings with their
// modifiers, and the condition as tokens up to the rule's closing brace.
// An include is a fault: the included file would be read from a path the
// text chooses.
YaraSource ParseYaraSource(std::string_view text);
