#include "interchange/ConvertCompactSignature.h"

#include <algorithm>

#include "text/AnsiText.h"

std::optional<std::string> ConvertCompactSignature(std::string_view source) {
    if (source.empty()) {
        return std::nullopt;
    }
    constexpr std::size_t kMaxSource = kMaxConvertedLength / 3 * 2;
    // A source pasted over several lines is one signature; its line breaks
    // would otherwise be paired like digits and break the record's line.
    std::string pairs = WithoutLineBreaks(source);
    if (pairs.empty()) {
        return std::nullopt;
    }
    pairs.resize(std::min(pairs.size(), kMaxSource));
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
