#pragma once

#include <cstddef>

// The fixed sizes of the database's fields and of the buffers the files and
// the windows were made for, named once. Texts are cut to them, never
// written past them.

// A title or comment field holds 260 characters.
inline constexpr std::size_t kMaxTitleLength = 260;
inline constexpr std::size_t kMaxCommentLength = 260;
// A signature field holds 8192 characters: 2731 byte tokens of "XX ".
inline constexpr std::size_t kMaxSignatureLength = 8192;
inline constexpr int kMaxSignatureBytes = static_cast<int>((kMaxSignatureLength + 1) / 3);
// A line of a database or a saved page is read whole up to this many bytes,
// far more than any field can take; a title or signature line beyond it
// refuses its record, and the rest of the line is passed over.
inline constexpr std::size_t kMaxReadLine = 1 << 16;
// A path typed or chosen fits a buffer of 260 bytes with its NUL.
inline constexpr std::size_t kMaxPathLength = 259;
// A list cell, a search pattern and a shown title take at most 260 characters
// (the cell buffer holds 261 with its NUL).
inline constexpr std::size_t kMaxShownText = 260;
// A sampled pattern has at most 8191 byte cells.
inline constexpr int kMaxSampleCells = 8191;
// A converted compact signature fits a buffer of 32767 characters with its NUL.
inline constexpr std::size_t kMaxConvertedLength = 32766;
