/*
 * Compares, trims and cuts single-byte texts without consulting the locale. The comparisons fold
 * case through AnsiToLower one byte at a time, and the two on C strings share a single loop.
 * Trimming and record cutting return views into the caller's text, so a result is valid no longer
 * than that text.
 */
#include "text/AnsiText.h"

#include "text/ShownText.h"

#include <cstdint>

#include "text/ByteScan.h"

int AnsiStricmp(const char* first, const char* second) {
    return AnsiStrnicmp(first, second, SIZE_MAX);
}

int AnsiStrnicmp(const char* first, const char* second, std::size_t count) {
    const auto* a = reinterpret_cast<const unsigned char*>(first);
    const auto* b = reinterpret_cast<const unsigned char*>(second);
    for (; count > 0; --count, ++a, ++b) {
        if (*a == *b) {
            if (*a == 0) {
                return 0;
            }
            continue;
        }
        // Going through unsigned char puts bytes from 0x80 up after ASCII; "a" against "B" gives
        // 97 - 98 = -1.
        const int ca = static_cast<unsigned char>(AnsiToLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(AnsiToLower(static_cast<char>(*b)));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

bool AnsiStartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AnsiToLower(text[i]) != AnsiToLower(prefix[i])) {
            return false;
        }
    }
    return true;
}

void AnsiMakeUpper(std::string& text) {
    for (char& c : text) {
        c = AnsiToUpper(c);
    }
}

std::string_view TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // A character that is not white space exists here, so the backward search cannot fail.
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

std::string_view RecordTextView(std::string_view text, std::size_t limit) {
    text = text.substr(0, CutWithinLimit(text, limit));
    // The set's length is spelled out because it starts with a NUL, which would otherwise end the
    // literal at once.
    return text.substr(0, FindFirstByteOf(text, std::string_view("\0\n\r", 3)));
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            joined.push_back(c);
        }
    }
    return joined;
}
