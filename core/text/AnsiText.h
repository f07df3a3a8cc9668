#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Single-byte text helpers with the C locale's fixed rules: only A-Z and a-z
// change case, bytes compare as unsigned values.

inline char AnsiToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char AnsiToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Case-insensitive compare of two NUL-terminated texts: the difference of the
// first pair of bytes that differ after mapping A-Z to a-z.
int AnsiStricmp(const char* first, const char* second);

// The same over at most `count` bytes.
int AnsiStrnicmp(const char* first, const char* second, std::size_t count);

// The same for two NUL-free texts of known lengths, a text's end comparing
// as its NUL would.
int AnsiCompareNoCase(std::string_view first, std::string_view second);

// Whether `text` begins with `prefix`, ignoring letter case.
bool AnsiStartsWithNoCase(std::string_view text, std::string_view prefix);

void AnsiMakeUpper(std::string& text);
// `text` upper-cased into `out`, which has room for it.
void AnsiCopyUpper(std::string_view text, char* out);
// Whether `text` holds a letter a to z.
bool AnsiHasLower(std::string_view text);

// A to Z made a to z, or a to z made A to Z, in the eight bytes of a word at once.
std::uint64_t AnsiLowerBytes(std::uint64_t bytes);
std::uint64_t AnsiUpperBytes(std::uint64_t bytes);

// The text without the white space (blanks, tabs, line and page breaks) at its ends.
std::string_view TrimWhiteSpace(std::string_view text);

// A text as a record keeps it: everything before the first NUL (a C string's
// end) or line break (a database line's end), at most `limit` bytes.
std::string_view RecordTextView(std::string_view text, std::size_t limit);

// The text without its CRs and LFs: lines joined as one.
std::string WithoutLineBreaks(std::string_view text);
