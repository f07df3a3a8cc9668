#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The title without its hint and without any "[" or "]".
std::string ExportTitle(std::string_view title);

// The title with every "[" and "]" removed; a hint stays in it.
std::string BracketFreeTitle(std::string_view title);

// The signature with its blanks removed and every "?" replaced by `wildcard`.
std::string CompactPattern(std::string_view signature, char wildcard);

struct LeadingWildcardSkip {
    std::string_view rest;  // the text after the leading "??" tokens
    std::size_t skipped = 0;
};

// Moves past leading "?? " tokens, three characters at a time.
LeadingWildcardSkip SkipLeadingWildcards(std::string_view signature);

// One glyph per token (tokens start every third character).
std::string TokenGlyphs(std::string_view signature);
