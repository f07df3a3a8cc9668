#include "text/BytePattern.h"

#include <algorithm>
#include <cstring>

namespace {

// The nibble a character stands for and whether it is fixed; false for a
// character that is neither a hexadecimal digit nor "?".
bool ReadNibble(char c, std::uint8_t& value, std::uint8_t& mask) {
    mask = 0x0F;
    if (c >= '0' && c <= '9') {
        value = static_cast<std::uint8_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<std::uint8_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<std::uint8_t>(c - 'a' + 10);
    } else if (c == '?') {
        value = 0;
        mask = 0;
    } else {
        return false;
    }
    return true;
}

bool IsGroupSeparator(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// Eight bytes at a time, then the rest one by one.
bool BytePattern::MatchesAt(const std::uint8_t* bytes) const {
    const std::size_t size = value.size();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t have;
        std::uint64_t bits;
        std::uint64_t want;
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
    // Groups of two characters and a blank.
    pattern.value.reserve(signature.size() / 3 + 1);
    pattern.mask.reserve(signature.size() / 3 + 1);
    for (std::size_t at = 0; at < signature.size();) {
        if (IsGroupSeparator(signature[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < signature.size() && !IsGroupSeparator(signature[end])) {
            ++end;
        }
        if (end - at != 2) {
            parsed.fault = PatternFault::OddGroup;
            return parsed;
        }
        std::uint8_t high = 0;
        std::uint8_t highMask = 0;
        std::uint8_t low = 0;
        std::uint8_t lowMask = 0;
        if (!ReadNibble(signature[at], high, highMask) ||
            !ReadNibble(signature[at + 1], low, lowMask)) {
            parsed.fault = PatternFault::NotHex;
            return parsed;
        }
        pattern.value.push_back(static_cast<std::uint8_t>(high << 4 | low));
        pattern.mask.push_back(static_cast<std::uint8_t>(highMask << 4 | lowMask));
        at = end;
    }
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
    const std::size_t end = signature.find_last_not_of(' ');
    return signature.substr(0, end == std::string_view::npos ? 0 : end + 1);
}
