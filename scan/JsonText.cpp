/*
 * Turns ANSI text and file paths into quoted JSON strings in UTF-8. Both entry points reduce their
 * input to code points, by table for ANSI bytes and by DecodeUtf8 for paths, and share
 * AppendCodePoint for escaping and encoding. Input that is not valid UTF-8 is still written, byte
 * by byte, so a path never makes the conversion fail.
 */
#include "scan/JsonText.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// Windows-1252's characters at 0x80..0x9F; its five unassigned places keep
// the C1 control of the same value.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendCodePoint(std::string& out, std::uint32_t code) {
    if (code == '"' || code == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(code));
    } else if (code < 0x20 || code == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
        out += escaped;
    } else if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // The top four bits go into the lead byte and six into each of the next two: 0x20AC
        // becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The code point of the UTF-8 sequence at `at` and its length; 0 for a
// byte that does not start a valid, shortest-form sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        // The smallest code that needs this length. C0 80 decodes to 0, which is below 0x80, and
        // is refused as an overlong form.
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
    // Checked before the loop, which would otherwise read past the end of a sequence cut short by
    // the end of the text.
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string JsonFromAnsi(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0xA0 up equal their code points, so only 0x80 to 0x9F need the table: 0x80
        // becomes 0x20AC, while 0xE9 stays 0xE9.
        AppendCodePoint(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    out.push_back('"');
    return out;
}

std::string JsonFromPath(std::string_view path) {
    std::string out = "\"";
    for (std::size_t at = 0; at < path.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(path, at, code);
        if (length == 0) {
            // A bad byte is written as the code point of the same value, so FF becomes C3 BF.
            // Moving on by one byte lets a valid sequence right after it still be recognized.
            AppendCodePoint(out, static_cast<unsigned char>(path[at]));
            ++at;
        } else {
            AppendCodePoint(out, code);
            at += length;
        }
    }
    out.push_back('"');
    return out;
}
