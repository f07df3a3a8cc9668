#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline bool IsYaraHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A character of an identifier or of a string's name after its "$".
inline bool IsYaraNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where a token starts in a rules file, both counted from 1; a tab is one column.
struct YaraPlace {
    int line = 1;
    int column = 1;
};

enum class YaraTokenKind {
    End,
    Identifier,    // keywords included
    StringId,      // $name, $name*, $
    StringCount,   // #name
    StringOffset,  // @name
    StringLength,  // !name
    Number,
    Text,       // "..." (its text keeps the quotes)
    Regex,      // /.../flags
    HexString,  // {...}, read only where a string's value stands
    Punct,      // ( ) [ ] { } : , = < > + - * \ % & | ^ ~ . and .. == != <= >= << >>
};

struct YaraToken {
    YaraTokenKind kind = YaraTokenKind::End;
    std::string_view text;
    YaraPlace at;
};

// The tokens of YARA's rule language, one at a time. `{` is the start of a hex
// string only when the caller says a string's value comes next; elsewhere it
// is punctuation, as in the language itself. A fault (a character the
// language has no use for, a text or expression left open, a NUL byte) stops
// the reading with its place and a few words.
class YaraLexer {
public:
    explicit YaraLexer(std::string_view source) : source_(source) {}

    // The next token; after a fault, End.
    YaraToken Next(bool valueExpected = false);

    bool Failed() const { return !problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    YaraPlace ProblemPlace() const { return problemAt_; }

private:
    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < source_.size() ? source_[at_ + ahead] : '\0';
    }
    bool AtEnd() const { return at_ >= source_.size(); }
    void Advance();
    // Skips blanks and comments; false after a fault.
    bool SkipSpace();
    YaraToken Fail(YaraPlace at, std::string problem);
    YaraToken Make(YaraTokenKind kind, std::size_t start, YaraPlace at) const {
        return {kind, source_.substr(start, at_ - start), at};
    }

    YaraToken Quoted(std::size_t start, YaraPlace at);
    YaraToken RegexToken(std::size_t start, YaraPlace at);
    YaraToken Hex(std::size_t start, YaraPlace at);
    YaraToken NumberToken(std::size_t start, YaraPlace at);
    YaraToken Operator(std::size_t start, YaraPlace at);

    std::string_view source_;
    std::size_t at_ = 0;
    YaraPlace place_;
    std::string problem_;
    YaraPlace problemAt_;
};

// A quoted text's characters with its escapes (\" \\ \t \n \r \xHH) undone;
// `quoted` is a Text token's text, quotes included.
std::string UnquotedYaraText(std::string_view quoted);
