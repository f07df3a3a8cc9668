/*
 * Checks the form of numeric option values before a command runs; the range is not checked here.
 * Each validator is built on first use and shared by later callers, and an empty string from it
 * means the value is accepted.
 */
#include "cli/Options.h"

#include <string_view>
#include <vector>

#include "store/RecordSortKeys.h"

namespace {

bool IsHexText(const std::string& text) {
    std::string_view digits = text;
    // The prefix goes only when something follows it: "0x40" is tested as "40", while a bare "0x"
    // keeps its x and is refused.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    return !digits.empty() &&
           digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool IsDecimalText(const std::string& text) {
    std::string_view digits = text;
    // One sign is allowed; "-" alone leaves no digits and is refused.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        digits.remove_prefix(1);
    }
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

const CLI::Validator& HexNumber() {
    static const CLI::Validator validator(
        [](std::string& value) {
            return IsHexText(value)
                       ? std::string()
                       : "'" + value + "' is no hexadecimal number; write one such as 401000";
        },
        "HEX");
    return validator;
}

const CLI::Validator& DecimalNumber() {
    static const CLI::Validator validator(
        [](std::string& value) {
            return IsDecimalText(value)
                       ? std::string()
                       : "'" + value + "' is no decimal number; write one such as 64";
        },
        "N");
    return validator;
}
