/*
 * Reads numbers from text by hand and writes one back as dollar-hex text. Both parsers walk an
 * index over the view, past white space and an optional prefix, then take characters while
 * DigitValue stays below the base, so text after the number is ignored, not refused. Neither needs
 * a terminating NUL, and both clamp on overflow instead of wrapping.
 */
#include "text/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // 99 lies above every base up to 36, so a single comparison with the base ends a digit run.
    return 99;
}

std::uint64_t ParseAddress(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    // The prefix is passed over only when a hexadecimal digit follows; "0xg" reads as the digit 0
    // and stops at the "x".
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2]) < 16) {
        i += 2;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && DigitValue(text[i]) < 16; ++i) {
        // One more shift would push out a set bit, so a seventeenth significant digit returns the
        // largest value at once; leading zeros do not count towards this.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        value = value << 4 | static_cast<std::uint64_t>(DigitValue(text[i]));
    }
    return value;
}

std::int32_t ParseLong(std::string_view text, int base, std::size_t* consumed) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (base == 16 && i + 2 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16) {
        i += 2;
    }
    const std::size_t digitsStart = i;
    // Past the 32-bit range only the clamp matters, so stop growing there.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    while (i < text.size() && DigitValue(text[i]) < base) {
        // Capped at 2^31, the product stays far within 64 bits, and -2147483648 can still be
        // reached once the sign is applied.
        magnitude = std::min(magnitude * base + DigitValue(text[i]), kLimit);
        ++i;
    }
    if (i == digitsStart) {
        if (consumed != nullptr) {
            *consumed = 0;
        }
        return 0;
    }
    // The count includes white space, sign and prefix: " -0x1F" gives -31 with 6 characters
    // consumed.
    if (consumed != nullptr) {
        *consumed = i;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string FormatDollarHex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%04X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return text;
}
