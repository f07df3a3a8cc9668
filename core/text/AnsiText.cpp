#include "text/AnsiText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/ShownText.h"

#include "text/ByteScan.h"

int AnsiStricmp(const char* first, const char* second) {
    return AnsiStrnicmp(first, second, SIZE_MAX);
}

int AnsiCompareNoCase(std::string_view first, std::string_view second) {
    const std::size_t common = std::min(first.size(), second.size());
    std::size_t i = 0;
    // Equal words are passed over whole; the first that differ is looked at byte by byte.
    for (; i + 8 <= common; i += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, first.data() + i, sizeof a);
        std::memcpy(&b, second.data() + i, sizeof b);
        if (a != b) {
            break;
        }
    }
    for (; i < common; ++i) {
        const int a = static_cast<unsigned char>(AnsiToLower(first[i]));
        const int b = static_cast<unsigned char>(AnsiToLower(second[i]));
        if (a != b) {
            return a - b;
        }
    }
    if (first.size() == second.size()) {
        return 0;
    }
    return first.size() < second.size() ? -static_cast<unsigned char>(AnsiToLower(second[common]))
                                        : static_cast<unsigned char>(AnsiToLower(first[common]));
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
    AnsiCopyUpper(text, text.data());
}

void AnsiCopyUpper(std::string_view text, char* out) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        word = AnsiUpperBytes(word);
        std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < text.size(); ++i) {
        out[i] = AnsiToUpper(text[i]);
    }
}

bool AnsiHasLower(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (AnsiUpperBytes(word) != word) {
            return true;
        }
    }
    for (; i < text.size(); ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') {
            return true;
        }
    }
    return false;
}

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101u;

// The high bit of each byte below 0x80 that is at least `first` and at most `last`.
std::uint64_t InRange(std::uint64_t bytes, char first, char last) {
    const std::uint64_t low = bytes & (0x7F * kEachByte);
    const std::uint64_t fromFirst = low + (0x80 - static_cast<unsigned char>(first)) * kEachByte;
    const std::uint64_t pastLast = low + (0x7F - static_cast<unsigned char>(last)) * kEachByte;
    return fromFirst & ~pastLast & ~bytes & (0x80 * kEachByte);
}

}  // namespace

// Letters differ from their other case in bit 0x20, two places below the high bit.
std::uint64_t AnsiLowerBytes(std::uint64_t bytes) {
    return bytes | InRange(bytes, 'A', 'Z') >> 2;
}

std::uint64_t AnsiUpperBytes(std::uint64_t bytes) {
    return bytes & ~(InRange(bytes, 'a', 'z') >> 2);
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
