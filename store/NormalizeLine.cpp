#include "store/NormalizeLine.h"

namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string NormalizeLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        if (IsLineSpace(line[i])) {
            out.push_back(' ');
            while (i < line.size() && IsLineSpace(line[i])) {
                ++i;
            }
        } else {
            out.push_back(line[i++]);
        }
    }
    while (out.size() > 1 && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}
