/*
 * Folds white space in a line, copying only when needed: a read-only scan decides whether the line
 * can be returned as it is, and otherwise the text is rebuilt in the caller's buffer. The scan
 * does not look for a single trailing blank, so its caller must.
 */
#include "store/NormalizeLine.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/ByteScan.h"

namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the line holds no tab, CR or LF and no two blanks in a row. Most
// lines are read eight bytes at a time: each comparison marks the high bit
// of every byte equal to the character looked for.
bool IsFoldedAlready(std::string_view line) {
    std::size_t i = 0;
    char previous = '\0';
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
        // A matching byte is 0 in t, and 0 + 7F leaves the high bit clear, so the inversion gives
        // 80; 'A' against a blank gives 61 + 7F = E0, hence 00. Sums stay below 100, so no carry
        // reaches the next byte.
        const auto marks = [](std::uint64_t word, char c) {
            const std::uint64_t t = word ^ (kOnes * static_cast<unsigned char>(c));
            return ~(((t & kLow7) + kLow7) | t | kLow7);
        };
        std::uint64_t blankBefore = 0;
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + i, sizeof word);
            const std::uint64_t blanks = marks(word, ' ');
            if ((marks(word, '\t') | marks(word, '\r') | marks(word, '\n')) != 0 ||
                (blanks & ((blanks << 8) | blankBefore)) != 0) {
                return false;
            }
            // Byte 7's mark moves down to byte 0, so blanks at offsets 7 and 8 still count as a
            // pair.
            blankBefore = blanks >> 56;
        }
        previous = i > 0 ? line[i - 1] : '\0';
    }
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t' || c == '\r' || c == '\n' || (c == ' ' && previous == ' ')) {
            return false;
        }
        previous = c;
    }
    return true;
}

}  // namespace

std::string NormalizeLine(std::string_view line) {
    std::string out;
    NormalizeLineInto(line, out);
    return out;
}

// The buffer is cleared before the line is read, so the line must not point into it.
void NormalizeLineInto(std::string_view line, std::string& out) {
    out.clear();
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        while (i < line.size() && !IsLineSpace(line[i])) {
            ++i;
        }
        out.append(line.data() + start, i - start);
        if (i < line.size()) {
            out.push_back(' ');
            while (i < line.size() && IsLineSpace(line[i])) {
                ++i;
            }
        }
    }
    while (out.size() > 1 && out.back() == ' ') {
        out.pop_back();
    }
}

// The result views either the line or the buffer, so it lasts only until that one changes.
std::string_view NormalizedLine(std::string_view line, std::string& buffer) {
    if ((line.size() <= 1 || line.back() != ' ') && IsFoldedAlready(line)) {
        return line;
    }
    NormalizeLineInto(line, buffer);
    return buffer;
}

std::string_view LineBeforeBreak(std::string_view piece) {
    return piece.substr(0, FindFirstByteOf(piece, "\r\n"));
}
