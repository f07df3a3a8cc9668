#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The value of a digit in bases up to 36 (letters in either case); 99 for anything else.
int DigitValue(char c);

// Reads a number the way strtol does with a 32-bit long: leading white space,
// an optional sign, in base 16 an optional "0x", then the longest run of digits
// of the base. No digit gives 0; a value beyond the 32-bit range is clamped to
// it. `consumed`, when given, receives how many characters were read (0 when
// there was no digit).
std::int32_t ParseLong(std::string_view text, int base, std::size_t* consumed = nullptr);

// Reads a hexadecimal virtual address of up to 64 bits: leading white space,
// an optional "0x", then the longest run of hexadecimal digits. No digit
// gives 0; a value beyond 64 bits is clamped to the largest.
std::uint64_t ParseAddress(std::string_view text);

// "$%04X" of the value as a 32-bit number: "$0010", "$FFFFFFF0".
std::string FormatDollarHex(std::int32_t value);
