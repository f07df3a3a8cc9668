#include "store/NormalizeLine.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>

#include "text/ByteScan.h"

namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What one pass over a line finds: where its first CR or NUL stands (or
// its size), and whether the bytes before that hold no tab, LF and no two
// blanks in a row.
struct LineShape {
    std::size_t stop;
    bool folded;
};

// Where the first CR or NUL stands in `text`, or its size.
std::size_t StopIn(std::string_view text) {
    return FindFirstByteOf(text, std::string_view("\r\0", 2));
}

LineShape ShapeOf(std::string_view line) {
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, a bit a byte for each kind looked for.
    unsigned blankBefore = 0;
    for (; i + 16 <= line.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
        const auto marks = [bytes](char c) {
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
        };
        const unsigned stops = marks('\r') | marks('\0');
        const unsigned blanks = marks(' ');
        const unsigned unfolded =
            marks('\t') | marks('\n') | (blanks & (blanks << 1 | blankBefore));
        if (stops != 0) {
            const auto stop = static_cast<unsigned>(std::countr_zero(stops));
            return {i + stop, (unfolded & ((1u << stop) - 1)) == 0};
        }
        if (unfolded != 0) {
            return {i + 16 + StopIn(line.substr(i + 16)), false};
        }
        blankBefore = blanks >> 15;
    }
#endif
    bool folded = true;
    for (char previous = i > 0 ? line[i - 1] : '\0'; i < line.size(); ++i) {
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
