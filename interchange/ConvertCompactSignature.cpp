#include "interchange/ConvertCompactSignature.h"

std::optional<std::string> ConvertCompactSignature(std::string_view source) {
    if (source.empty()) {
        return std::nullopt;
    }
    // Two characters become three, so cutting here bounds the result; the limit is even, so
    // padding never passes it.
    constexpr std::size_t kMaxSource = kMaxConvertedLength / 3 * 2;
    std::string pairs(source.substr(0, kMaxSource));
    for (char& c : pairs) {
        if (c == '.' || c == ':') {
            c = '?';
        }
    }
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
