/*
 * Cuts YARA rule text into tokens, one for each call of Next. Next skips blanks and comments, then
 * picks a reader by the first character; the reader moves the shared position at_ past the token,
 * and Make slices the source from the token's start to there, so a token's text is a view that
 * lives only as long as the source buffer. A fault goes through Fail, which records it and jumps
 * to the end, so later calls give End; a caller tells a fault from the normal end with Failed.
 * Text tokens keep their escapes, which UnquotedYaraText undoes afterwards.
 */
#include "interchange/YaraLexer.h"

#include <cstring>

#include "text/NumberText.h"

namespace {

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The cast matters where char is signed: byte 0xE9 would be negative there and index kDigits out
// of range. With it the result is "byte 0xE9".
std::string Shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return std::string("byte 0x") + kDigits[byte >> 4] + kDigits[byte & 0x0F];
    }
    return std::string("'") + c + "'";
}

}  // namespace

// Reads source_[at_] without a bounds check, so the caller must know that a character is left, by
// AtEnd or by a Peek that gave something other than '\0'.
void YaraLexer::Advance() {
    if (source_[at_] == '\n') {
        ++place_.line;
        place_.column = 1;
    } else {
        ++place_.column;
    }
    ++at_;
}

// Only the first problem is stored; a later call leaves it and its place as they are.
YaraToken YaraLexer::Fail(YaraPlace at, std::string problem) {
    if (problem_.empty()) {
        problem_ = std::move(problem);
        problemAt_ = at;
    }
    at_ = source_.size();
    return {YaraTokenKind::End, {}, at};
}

bool YaraLexer::SkipSpace() {
    while (!AtEnd()) {
        const char c = Peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            // Stops before the line break, which the outer loop then skips as a blank.
            while (!AtEnd() && Peek() != '\n') {
                Advance();
            }
        } else if (c == '/' && Peek(1) == '*') {
            const YaraPlace start = place_;
            Advance();
            Advance();
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
                Advance();
            }
            if (AtEnd()) {
                Fail(start, "a comment is not closed");
                return false;
            }
            Advance();
            Advance();
        } else if (c == '\0') {
            Fail(place_, "a NUL byte");
            return false;
        } else {
            return true;
        }
    }
    return true;
}

YaraToken YaraLexer::Next(bool valueExpected) {
    if (!SkipSpace() || AtEnd()) {
        return {YaraTokenKind::End, {}, place_};
    }
    const std::size_t start = at_;
    const YaraPlace at = place_;
    const char c = Peek();
    if (IsIdentifierStart(c)) {
        // Peek gives '\0' past the end, which is no name character, so loops like this one need no
        // test for the end.
        while (IsYaraNameChar(Peek())) {
            Advance();
        }
        return Make(YaraTokenKind::Identifier, start, at);
    }
    // A '!' counts here only with a name after it; otherwise it goes to Operator, which needs it
    // for "!=".
    if (c == '$' || c == '#' || c == '@' || (c == '!' && IsYaraNameChar(Peek(1)))) {
        Advance();
        while (IsYaraNameChar(Peek())) {
            Advance();
        }
        if (c == '$' && Peek() == '*') {
            Advance();
        }
        // A bare "$" is a token of its own, while the other three signs need a name.
        if (c != '$' && at_ - start == 1) {
            return Fail(at, std::string("a name must follow '") + c + "'");
        }
        constexpr YaraTokenKind kinds[] = {YaraTokenKind::StringId, YaraTokenKind::StringCount,
                                           YaraTokenKind::StringOffset,
                                           YaraTokenKind::StringLength};
        return Make(kinds[std::strchr("$#@!", c) - "$#@!"], start, at);
    }
    if (IsDigit(c)) {
        return NumberToken(start, at);
    }
    if (c == '"') {
        return Quoted(start, at);
    }
    // Comments are already skipped, so a slash here can only open a regular expression.
    if (c == '/') {
        return RegexToken(start, at);
    }
    if (c == '{' && valueExpected) {
        return Hex(start, at);
    }
    return Operator(start, at);
}

YaraToken YaraLexer::Quoted(std::size_t start, YaraPlace at) {
    Advance();
    while (!AtEnd() && Peek() != '"') {
        const char c = Peek();
        if (c == '\n' || c == '\0') {
            break;
        }
        if (c == '\\') {
            const YaraPlace escape = place_;
            Advance();
            // At the end of the source this is '\0', which the checks below refuse, so the Advance
            // at the loop's foot cannot run past the end.
            const char e = Peek();
            if (e == 'x') {
                Advance();
                if (!IsYaraHexDigit(Peek()) || !IsYaraHexDigit(Peek(1))) {
                    return Fail(escape, "\\x must be followed by two hexadecimal digits");
                }
                Advance();
                Advance();
                continue;
            }
            if (e != '"' && e != '\\' && e != 't' && e != 'n' && e != 'r') {
                return Fail(escape, "an escape sequence the language does not have");
            }
        }
        // After a backslash this passes the escaped character, so an escaped quote does not close
        // the text.
        Advance();
    }
    if (Peek() != '"') {
        return Fail(at, "a text is not closed on its line");
    }
    Advance();
    return Make(YaraTokenKind::Text, start, at);
}

YaraToken YaraLexer::RegexToken(std::size_t start, YaraPlace at) {
    Advance();
    while (!AtEnd() && Peek() != '/') {
        if (Peek() == '\n' || Peek() == '\0') {
            break;
        }
        // An escaped character is passed together with its backslash, so "\/" does not close the
        // expression. A backslash before a line break is passed alone, and the break then ends the
        // loop as a fault.
        if (Peek() == '\\' && at_ + 1 < source_.size() && source_[at_ + 1] != '\n') {
            Advance();
        }
        Advance();
    }
    if (Peek() != '/' || at_ == start + 1) {
        return Fail(at, "a regular expression is not closed on its line");
    }
    Advance();
    while (Peek() == 'i' || Peek() == 's') {
        Advance();
    }
    return Make(YaraTokenKind::Regex, start, at);
}

YaraToken YaraLexer::Hex(std::size_t start, YaraPlace at) {
    Advance();
    while (!AtEnd() && Peek() != '}') {
        // Comments are skipped whole, so a '}' inside one does not close the string.
        if (Peek() == '/' && (Peek(1) == '/' || Peek(1) == '*')) {
            if (!SkipSpace()) {
                // SkipSpace has already recorded the fault, so a bare End is enough.
                return {YaraTokenKind::End, {}, place_};
            }
            continue;
        }
        if (Peek() == '\0') {
            return Fail(place_, "a NUL byte");
        }
        Advance();
    }
    if (AtEnd()) {
        return Fail(at, "a hex string is not closed");
    }
    Advance();
    return Make(YaraTokenKind::HexString, start, at);
}

YaraToken YaraLexer::NumberToken(std::size_t start, YaraPlace at) {
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'o')) {
        const bool hex = Peek(1) == 'x';
        Advance();
        Advance();
        const std::size_t digits = at_;
        while (hex ? IsYaraHexDigit(Peek()) : (Peek() >= '0' && Peek() <= '7')) {
            Advance();
        }
        if (at_ == digits) {
            return Fail(at, "a number without digits");
        }
    } else {
        while (IsDigit(Peek())) {
            Advance();
        }
        // The dot needs a digit after it, so "1..5" reads as 1, ".." and 5 rather than as a float.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            Advance();
            while (IsDigit(Peek())) {
                Advance();
            }
        } else if ((Peek() == 'K' || Peek() == 'M') && Peek(1) == 'B') {
            Advance();
            Advance();
        }
    }
    // Refuses "12ab", and also "0o78", where the octal digits stop at the 8.
    if (IsYaraNameChar(Peek())) {
        return Fail(place_, "a number runs into " + Shown(Peek()));
    }
    return Make(YaraTokenKind::Number, start, at);
}

YaraToken YaraLexer::Operator(std::size_t start, YaraPlace at) {
    // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
    static constexpr const char* kPairs[] = {"..", "==", "!=", "<=", ">=", "<<", ">>"};
    for (const char* pair : kPairs) {
        if (Peek() == pair[0] && Peek(1) == pair[1]) {
            Advance();
            Advance();
            return Make(YaraTokenKind::Punct, start, at);
        }
    }
    // strchr also finds the terminating NUL of its list, so '\0' has to be ruled out first.
    if (Peek() != '\0' && std::strchr("()[]{}:,=<>+-*\\%&|^~.", Peek()) != nullptr) {
        Advance();
        return Make(YaraTokenKind::Punct, start, at);
    }
    return Fail(at, Shown(Peek()) + " has no place here");
}

std::string UnquotedYaraText(std::string_view quoted) {
    std::string text;
    if (quoted.size() < 2) {
        return text;
    }
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // A backslash with nothing after it is kept as it stands.
        if (inner[i] != '\\' || i + 1 >= inner.size()) {
            text.push_back(inner[i]);
            continue;
        }
        const char e = inner[++i];
        // Here i stands on the x: for \x41 the value is 4 * 16 + 1 = 65, the letter A, and i then
        // moves past both digits. Without two digits the x itself is kept.
        if (e == 'x' && i + 2 < inner.size() && IsYaraHexDigit(inner[i + 1]) &&
            IsYaraHexDigit(inner[i + 2])) {
            text.push_back(
                static_cast<char>(DigitValue(inner[i + 1]) * 16 + DigitValue(inner[i + 2])));
            i += 2;
            continue;
        }
        text.push_back(e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e);
    }
    return text;
}
