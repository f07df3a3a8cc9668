/*
 * Turns signature text such as "4A ?F" into one value and one mask per byte, and tests bytes
 * against the pair. ParseBytePattern looks each character up in a table built at compile time and
 * stops at the first fault, keeping the groups read before it. A "?" adds zero bits to both value
 * and mask, so MatchesAt can compare the masked bytes with the value directly.
 */
#include "text/BytePattern.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// What a character of a group stands for: its nibble, with kFixed when it is
// a hexadecimal digit; "?" is 0, any other character kNotNibble.
constexpr std::uint8_t kFixed = 0x10;
// Has the kFixed bit set too, so it must be ruled out before that bit is read as a sign of a
// digit.
constexpr std::uint8_t kNotNibble = 0xFF;
constexpr std::array<std::uint8_t, 256> kNibbles = [] {
    std::array<std::uint8_t, 256> nibbles{};
    nibbles.fill(kNotNibble);
    for (int digit = 0; digit < 10; ++digit) {
        nibbles['0' + digit] = static_cast<std::uint8_t>(kFixed | digit);
    }
    for (int letter = 0; letter < 6; ++letter) {
        nibbles['A' + letter] = static_cast<std::uint8_t>(kFixed | (10 + letter));
        nibbles['a' + letter] = static_cast<std::uint8_t>(kFixed | (10 + letter));
    }
    nibbles['?'] = 0;
    return nibbles;
}();

bool IsGroupSeparator(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// Eight bytes at a time, then the rest one by one.
bool BytePattern::MatchesAt(const std::uint8_t* bytes) const {
    // No bounds are checked: `bytes` must have as many readable bytes as the pattern, and an empty
    // pattern matches at once.
    const std::size_t size = value.size();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t have;
        std::uint64_t bits;
        std::uint64_t want;
        // Copying lets `bytes` have any alignment; all three words load in the same byte order, so
        // the comparison holds on any machine.
        std::memcpy(&have, bytes + i, 8);
        std::memcpy(&bits, mask.data() + i, 8);
        std::memcpy(&want, value.data() + i, 8);
        if ((have & bits) != want) {
            return false;
        }
    }
    for (; i < size; ++i) {
        if ((bytes[i] & mask[i]) != value[i]) {
            return false;
        }
    }
    return true;
}

ParsedPattern ParseBytePattern(std::string_view signature) {
    ParsedPattern parsed;
    BytePattern& pattern = parsed.pattern;
    // Groups of two characters and a blank: room for the most there can be.
    pattern.value.resize(signature.size() / 3 + 1);
    // n groups take at least 3n - 1 characters: the 5 of "4A ?F" give 5 / 3 + 1 = 2 slots.
    pattern.mask.resize(signature.size() / 3 + 1);
    std::size_t count = 0;
    for (std::size_t at = 0; at < signature.size();) {
        if (IsGroupSeparator(signature[at])) {
            ++at;
            continue;
        }
        // The end of the text is tested first, so the character after `at` exists when it is read.
        // A lone "4" and a run like "4A5" both fail here.
        if (at + 1 == signature.size() || IsGroupSeparator(signature[at + 1]) ||
            (at + 2 < signature.size() && !IsGroupSeparator(signature[at + 2]))) {
            parsed.fault = PatternFault::OddGroup;
            break;
        }
        const std::uint8_t high = kNibbles[static_cast<std::uint8_t>(signature[at])];
        const std::uint8_t low = kNibbles[static_cast<std::uint8_t>(signature[at + 1])];
        if (high == kNotNibble || low == kNotNibble) {
            parsed.fault = PatternFault::NotHex;
            break;
        }
        // For "?F", high is 0 and low is 0x1F, giving value 0x0F and mask 0x0F.
        pattern.value[count] = static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
        pattern.mask[count] =
            static_cast<std::uint8_t>((high & kFixed ? 0xF0 : 0) | (low & kFixed ? 0x0F : 0));
        ++count;
        at += 2;
    }
    pattern.value.resize(count);
    pattern.mask.resize(count);
    if (parsed.fault != PatternFault::None) {
        return parsed;
    }
    // Emptiness has to be tested first, since all_of is true for an empty range and would report
    // wildcards.
    if (pattern.value.empty()) {
        parsed.fault = PatternFault::Empty;
    } else if (std::all_of(pattern.mask.begin(), pattern.mask.end(),
                           [](std::uint8_t mask) { return mask == 0; })) {
        parsed.fault = PatternFault::AllWildcards;
    }
    return parsed;
}

std::string_view PatternFaultText(PatternFault fault) {
    switch (fault) {
        case PatternFault::None:
            return "valid";
        case PatternFault::Empty:
            return "no byte at all";
        case PatternFault::OddGroup:
            return "a group not of two characters";
        case PatternFault::NotHex:
            return "a character that is not a hexadecimal digit or ?";
        case PatternFault::AllWildcards:
            return "wildcards only";
    }
    return "unknown";
}

std::string_view StoredSignature(std::string_view signature) {
    // Only trailing blanks go, tabs stay; a text of nothing but blanks becomes empty.
    const std::size_t end = signature.find_last_not_of(' ');
    return signature.substr(0, end == std::string_view::npos ? 0 : end + 1);
}
