/*
 * Reduces runs of spaces, tabs and line breaks to single spaces, and cuts a piece of text at its
 * first line end.
 */
#include "store/NormalizeLine.h"

namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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
    // Trailing space goes, but a line of nothing but whitespace stays one space. Leading
    // whitespace also stays as one space, so "\t a  b " becomes " a b".
    while (out.size() > 1 && out.back() == ' ') {
        out.pop_back();
    }
}

// Returns the input itself if it is already normal, otherwise a view of buffer, so the result
// lasts only as long as whichever it points into. The line must not lie in buffer, which is
// cleared before the line is read.
std::string_view NormalizedLine(std::string_view line, std::string& buffer) {
    bool normal = line.size() <= 1 || line.back() != ' ';
    char previous = '\0';
    for (std::size_t i = 0; normal && i < line.size(); ++i) {
        const char c = line[i];
        normal = c != '\t' && c != '\r' && c != '\n' && !(c == ' ' && previous == ' ');
        previous = c;
    }
    if (normal) {
        return line;
    }
    NormalizeLineInto(line, buffer);
    return buffer;
}

std::string_view LineBeforeBreak(std::string_view piece) {
    std::size_t end = 0;
    while (end < piece.size() && piece[end] != '\r' && piece[end] != '\n' && piece[end] != '\0') {
        ++end;
    }
    return piece.substr(0, end);
}
