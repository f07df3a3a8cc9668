/*
 * Decodes record bytes as UTF-8 or Windows-1252, choosing one reading for the whole text.
 * DecodeUtf8 checks a single sequence, and DecodeWholeUtf8 applies it from end to end, giving up
 * at the first bad one. ShownCharacters and CutWithinLimit both go by that verdict, so a text is
 * cut under the same reading it is shown in.
 */
#include "text/ShownText.h"

#include <array>

namespace {

// Windows-1252's characters at 0x80..0x9F.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The text's characters when it is valid UTF-8 with a multi-byte sequence.
bool DecodeWholeUtf8(std::string_view text, std::u32string& characters) {
    bool multiByte = false;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {
            return false;
        }
        multiByte = multiByte || length > 1;
        characters.push_back(code);
        at += length;
    }
    // Plain ASCII reports false too; that costs nothing, as both readings give the same characters
    // below 0x80.
    return multiByte;
}

}  // namespace

// `at` must lie inside the text, since the lead byte is read unchecked. When 0 is returned, `code`
// may hold a partial value.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    // The smallest code point that needs this length; a result below it is an overlong form, such
    // as C0 80 for 0.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = code << 6 | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

std::uint32_t Windows1252CodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::u32string ShownCharacters(std::string_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    if (DecodeWholeUtf8(text, characters)) {
        return characters;
    }
    // A failed decode leaves behind the characters read before the bad byte.
    characters.clear();
    for (const char c : text) {
        characters.push_back(Windows1252CodePoint(static_cast<unsigned char>(c)));
    }
    return characters;
}

std::size_t CutWithinLimit(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::u32string characters;
    // The whole text is judged, not just the part kept: one bad byte beyond the limit makes it
    // single-byte text, which can be cut anywhere.
    if (!DecodeWholeUtf8(text, characters)) {
        return limit;
    }
    // text[cut] is the first byte dropped, and it exists because the text is longer than the
    // limit. While it is a continuation byte, its character began earlier: two three-byte
    // characters with a limit of 4 are cut at 3.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}
