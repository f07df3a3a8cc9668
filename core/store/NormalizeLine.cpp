#include "store/NormalizeLine.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/ByteScan.h"

namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of `word` that equals `c`, and no other bit.
std::uint64_t Marks(std::uint64_t word, char c) {
    const std::uint64_t t = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((t & kLow7) + kLow7) | t | kLow7);
}

// What one pass over a line finds: where its first CR or NUL stands (or
// its size), and whether the bytes before that hold no tab, LF and no two
// blanks in a row.
struct LineShape {
    std::size_t stop;
    bool folded;
};

// Most of the line is read eight bytes at a time.
LineShape ShapeOf(std::string_view line) {
    std::size_t i = 0;
    char previous = '\0';
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t blankBefore = 0;
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + i, sizeof word);
            const std::uint64_t stops = Marks(word, '\r') | Marks(word, '\0');
            // Only the bytes before the first stop count.
            const std::uint64_t before =
                stops == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << std::countr_zero(stops)) - 1;
            const std::uint64_t blanks = Marks(word, ' ');
            const bool unfolded = (((Marks(word, '\t') | Marks(word, '\n')) & before) != 0 ||
                                   (blanks & ((blanks << 8) | blankBefore) & before) != 0);
            if (stops != 0) {
                return {i + static_cast<std::size_t>(std::countr_zero(stops)) / 8, !unfolded};
            }
            if (unfolded) {
                // Folding is needed; the stop is still to be found.
                const std::size_t rest = FindFirstByteOf(line.substr(i + 8), "\r");
                const std::size_t nul = line.substr(i + 8, rest).find('\0');
                return {i + 8 + std::min(rest, nul), false};
            }
            blankBefore = blanks >> 56;
        }
        previous = i > 0 ? line[i - 1] : '\0';
    }
    bool folded = true;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\r' || c == '\0') {
            return {i, folded};
        }
        if (c == '\t' || c == '\n' || (c == ' ' && previous == ' ')) {
            folded = false;
        }
        previous = c;
    }
    return {line.size(), folded};
}

}  // namespace

std::string NormalizeLine(std::string_view line) {
    std::string out;
    NormalizeLineInto(line, out);
    return out;
}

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

std::string_view ReadableLine(std::string_view line, std::string& buffer, bool& endsAtNul) {
    const LineShape shape = ShapeOf(line);
    endsAtNul = shape.stop < line.size() && line[shape.stop] == '\0';
    line = line.substr(0, shape.stop);
    if (shape.folded && (line.size() <= 1 || line.back() != ' ')) {
        return line;
    }
    NormalizeLineInto(line, buffer);
    return buffer;
}
