#include "text/Hint.h"

#include <algorithm>
#include <cstdint>

#include "text/AnsiText.h"
#include "text/Limits.h"
#include "text/NumberText.h"

void AppendHint(std::string& titleLine, std::string_view anchor, std::string_view shift) {
    if (anchor.empty() && shift.empty()) {
        return;
    }
    titleLine.append(" // Hint = ").append(anchor);
    if (!shift.empty()) {
        titleLine.append(" + $").append(shift);
    }
    if (titleLine.size() > kMaxTitleLength) {
        titleLine.resize(kMaxTitleLength);
    }
}

namespace {

// The shift box's text as ParseHint writes it back: " + $%04X" or " - $%04X";
// a text without hexadecimal digits counts as 0.
std::string ShiftTail(std::string_view shift) {
    std::string_view digits = TrimWhiteSpace(shift);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) {
        digits = TrimWhiteSpace(digits.substr(1));
    }
    if (!digits.empty() && digits.front() == '$') {
        digits = digits.substr(1);
    }
    // The digits may carry a sign of their own ("- -10"): it turns the
    // direction round, and only the distance is written, which ParseHint
    // reads back as it is (a negative one would come back clamped).
    const std::int32_t value = ParseLong(digits, 16);
    const bool backwards = negative != (value < 0);
    const std::int32_t distance = value >= 0 ? value : value == INT32_MIN ? INT32_MAX : -value;
    return (backwards ? " - " : " + ") + FormatDollarHex(distance);
}

}  // namespace

std::string ComposeTitleLine(std::string_view text, const std::optional<std::string_view>& anchor,
                             std::string_view shift) {
    // A record keeps its title up to a NUL or a line break, which would take
    // the hint with it.
    std::string line(TrimWhiteSpace(RecordTextView(TrimWhiteSpace(text), text.size()))
                         .substr(0, kMaxTitleLength));
    if (line.empty()) {
        return line;
    }
    const std::size_t close = line.rfind(']');
    if (close == std::string::npos) {
        line.push_back(']');
    } else {
        line.resize(close + 1);
    }
    if (line.front() != '[') {
        line.insert(line.begin(), '[');
    }
    const bool withShift = !TrimWhiteSpace(shift).empty();
    if (anchor || withShift) {
        line.append(" // Hint = ").append(anchor.value_or(""));
        if (withShift) {
            line.append(ShiftTail(shift));
        }
    }
    line.resize(std::min(line.size(), kMaxTitleLength));
    return line;
}

void ParseHint(std::string_view titleLine, std::string& title, std::string& shift,
               int& anchorIndex) {
    shift.clear();
    const std::string_view line = RecordTextView(titleLine, kMaxTitleLength);
    const std::size_t mark = line.find("] // Hint = ");
    if (mark == std::string_view::npos) {
        title = line;
        return;
    }
    title = line.substr(0, mark + 1);
    const std::string_view tail = line.substr(mark + 2);

    const std::size_t dollar = tail.find('$');
    if (dollar != std::string_view::npos) {
        anchorIndex = 0;
        for (std::size_t i = 1; i < kAnchorNames.size(); ++i) {
            if (AnsiStartsWithNoCase(tail.substr(dollar), kAnchorNames[i])) {
                anchorIndex = static_cast<int>(i);
                break;
            }
        }
    }

    const std::size_t start = tail.find_first_of("+-0123456789");
    if (start == std::string_view::npos) {
        return;
    }
    if (tail[start] != '+' && tail[start] != '-') {
        shift = FormatDollarHex(ParseLong(tail.substr(start), 10));
        return;
    }
    const bool negative = tail[start] == '-';
    const std::string_view afterSign = tail.substr(start + 1);
    const std::size_t hexMark = afterSign.find('$');
    const std::int32_t value = hexMark != std::string_view::npos
                                   ? ParseLong(afterSign.substr(hexMark + 1), 16)
                                   : ParseLong(afterSign, 10);
    shift = negative ? "- " + FormatDollarHex(value) : FormatDollarHex(value);
}
