/*
 * Splits the hint of a title line into words and walks them once, to name the first one that is
 * neither anchor nor shift. Three flags carry the state: at most one anchor and one shift, in
 * either order, and a sign still waiting for its digits. The helpers judge one word each; only the
 * walk knows the order.
 */
#include "quality/HintCheck.h"

#include "text/AnsiText.h"
#include "text/Hint.h"

namespace {

// Entry 0 of kAnchorNames is not tried. The equal sizes turn the prefix test into a whole-word
// match.
bool IsAnchorName(std::string_view word) {
    for (std::size_t i = 1; i < kAnchorNames.size(); ++i) {
        if (word.size() == kAnchorNames[i].size() && AnsiStartsWithNoCase(word, kAnchorNames[i])) {
            return true;
        }
    }
    return false;
}

// Empty text fails, so a lone "$" after a sign is no shift.
bool AllOf(std::string_view text, std::string_view characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

// A shift as ParseHint reads one: "$HEX" or decimal digits after a sign,
// or decimal digits alone.
bool IsShift(std::string_view word, bool afterSign) {
    if (afterSign && word.front() == '$') {
        return AllOf(word.substr(1), "0123456789abcdefABCDEF");
    }
    return AllOf(word, "0123456789");
}

}  // namespace

std::optional<std::string> UnreadHintPart(std::string_view titleLine) {
    const std::size_t mark = titleLine.find("] // Hint = ");
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    // Words as ParseHint finds its parts: a sign stands on its own even
    // when written against its neighbours; tabs part words as blanks do.
    std::string spaced;
    // 12 is the length of the marker found above.
    for (const char c : titleLine.substr(mark + 12)) {
        if (c == '+' || c == '-') {
            spaced.append(" ").push_back(c);
            spaced.push_back(' ');
        } else {
            spaced.push_back(c == '\t' ? ' ' : c);
        }
    }
    std::string_view rest = spaced;
    bool anchor = false;
    bool shift = false;
    bool sign = false;
    while (true) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        const std::string_view word = rest.substr(0, rest.find(' '));
        rest.remove_prefix(word.size());
        // A pending sign accepts nothing but a shift, so even an anchor name after it is reported.
        if (!anchor && !sign && IsAnchorName(word)) {
            anchor = true;
        } else if (!shift && !sign && (word == "+" || word == "-")) {
            sign = true;
        } else if (!shift && IsShift(word, sign)) {
            shift = true;
            sign = false;
        } else {
            // In "10 + 4" the shift is already taken, so "+" ends up here. The copy is needed
            // because the word views `spaced`.
            return std::string(word);
        }
    }
    if (sign) {
        return std::string("a sign with no shift after it");
    }
    if (!anchor && !shift) {
        return std::string("an empty hint");
    }
    return std::nullopt;
}
