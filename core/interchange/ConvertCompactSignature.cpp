/*
 * Turns compact hexadecimal text into blank-separated pairs, and separately names the first
 * character that doesn't belong in such a text. The conversion itself judges no characters, so a
 * caller who wants bad ones refused asks CompactSignatureFault as well. Both share one white space
 * test, so what the check forgives is what the conversion drops.
 */
#include "interchange/ConvertCompactSignature.h"

#include <algorithm>
#include <cstdio>

#include "text/AnsiText.h"

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsCompactCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '?' ||
           c == '.' || c == ':';
}

}  // namespace

std::string CompactSignatureFault(std::string_view source) {
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (IsWhiteSpace(c) || IsCompactCharacter(c)) {
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        char shown[8];
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned>(byte));
        } else {
            std::snprintf(shown, sizeof shown, "'%c'", c);
        }
        return std::string(shown) + " at character " + std::to_string(i + 1) +
               " is neither a hexadecimal digit nor a wildcard (? . :)";
    }
    return "";
}

std::optional<std::string> ConvertCompactSignature(std::string_view source) {
    if (source.empty()) {
        return std::nullopt;
    }
    // Two source characters become three in the output. Dividing first keeps the limit even, so
    // the cut never splits a pair: an output limit of 100 would give 33 * 2 = 66 characters, which
    // fill 99.
    constexpr std::size_t kMaxSource = kMaxConvertedLength / 3 * 2;
    // A source pasted over several lines, or with a blank between bytes, is
    // one signature; white space would otherwise be paired like digits.
    std::string pairs;
    for (const char c : source) {
        if (!IsWhiteSpace(c)) {
            pairs.push_back(c);
        }
    }
    if (pairs.empty()) {
        return std::nullopt;
    }
    pairs.resize(std::min(pairs.size(), kMaxSource));
    for (char& c : pairs) {
        if (c == '.' || c == ':') {
            c = '?';
        }
    }
    // "60E" becomes "60 E? ". The cut above leaves an even length, so this padding can't exceed
    // the limit.
    if (pairs.size() % 2 != 0) {
        pairs.push_back('?');
    }
    std::string converted;
    converted.reserve(pairs.size() / 2 * 3);
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        converted.append(pairs, i, 2).push_back(' ');
    }
    return converted;
}
