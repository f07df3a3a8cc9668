#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A signature text as bytes to look for: each group of two characters is one
// byte, a "?" standing for any nibble ("4?", "?B", "??").
struct BytePattern {
    std::vector<std::uint8_t> value;
    // The bits that must match; value has zeros where the mask has.
    std::vector<std::uint8_t> mask;

    std::size_t Size() const { return value.size(); }
    // Whether the bytes from `bytes` on, Size() of them, match.
    bool MatchesAt(const std::uint8_t* bytes) const;
};

// The bits a mask byte fixes, from a table: the baseline x86-64 has no
// popcount instruction, and the pricing loops ask for it byte by byte.
inline int FixedBits(std::uint8_t mask) {
    static constexpr std::array<std::uint8_t, 256> kFixedBits = [] {
        std::array<std::uint8_t, 256> bits{};
        for (std::size_t value = 1; value < bits.size(); ++value) {
            bits[value] = static_cast<std::uint8_t>(bits[value / 2] + (value & 1));
        }
        return bits;
    }();
    return kFixedBits[mask];
}

enum class PatternFault { None, Empty, OddGroup, NotHex, AllWildcards };

struct ParsedPattern {
    BytePattern pattern;
    PatternFault fault = PatternFault::None;
};

// Reads groups of two hexadecimal digits or "?" separated by blanks or tabs.
// A text with no group, a group of another length, a character other than
// 0-9, A-F (either case) and "?", or only wildcards is a fault.
ParsedPattern ParseBytePattern(std::string_view signature);

// A signature as a record stores it: without the blanks Make and the
// converter end their texts with.
std::string_view StoredSignature(std::string_view signature);

// What is wrong with a text, in a few words ("a group not of two characters").
std::string_view PatternFaultText(PatternFault fault);
