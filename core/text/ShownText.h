#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How the system's single-byte texts become characters on screen and in
// JSON. Databases mix Windows-1252 titles with titles typed as UTF-8; the
// bytes themselves never change, only how they are read.

// The code point of the UTF-8 sequence at `at` and its length; 0 for a byte
// that does not start a valid, shortest-form sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code);

// The character of a Windows-1252 byte; the five unassigned bytes keep the C1
// control of the same value.
std::uint32_t Windows1252CodePoint(unsigned char byte);

// The characters of a record text: its UTF-8 characters when its bytes are
// valid UTF-8 holding at least one multi-byte sequence, else the
// Windows-1252 character of each byte.
std::u32string ShownCharacters(std::string_view text);

// How many of the text's bytes a field of `limit` bytes keeps: all of them
// when they fit; else `limit`, or, for a text read as UTF-8, fewer so that no
// character is cut in two.
std::size_t CutWithinLimit(std::string_view text, std::size_t limit);
