/*
 * Small text transformations for writing signature records in other formats. They treat a
 * signature as two-character tokens with one blank between them, so a token starts at every third
 * character, and they check none of this themselves.
 */
#include "interchange/ExportTexts.h"

#include <algorithm>

#include "text/SignatureDump.h"

namespace {

std::string WithoutBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '[' && c != ']') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string ExportTitle(std::string_view title) {
    return WithoutBrackets(title.substr(0, title.find(" // Hint =")));
}

std::string BracketFreeTitle(std::string_view title) {
    return WithoutBrackets(title);
}

std::string CompactPattern(std::string_view signature, char wildcard) {
    std::string out;
    out.reserve(signature.size());
    for (char c : signature) {
        if (c != ' ') {
            out.push_back(c == '?' ? wildcard : c);
        }
    }
    return out;
}

LeadingWildcardSkip SkipLeadingWildcards(std::string_view signature) {
    LeadingWildcardSkip skip;
    std::size_t at = 0;
    while (at + 1 < signature.size() && signature[at] == '?' && signature[at + 1] == '?') {
        at = std::min(at + 3, signature.size());
        ++skip.skipped;
    }
    skip.rest = signature.substr(at);
    return skip;
}

std::string TokenGlyphs(std::string_view signature) {
    std::string glyphs;
    for (std::size_t at = 0; at < signature.size(); at += 3) {
        glyphs.push_back(ShownCharacter(LeadingHexByte(signature.substr(at, 2))));
    }
    return glyphs;
}
