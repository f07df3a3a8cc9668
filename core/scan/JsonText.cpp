/*
 * Builds quoted JSON strings from two kinds of text, which differ in how characters are read and
 * share one way of writing them. The spelling matters beyond JSON: ReadScanLines finds paths by
 * comparing quoted strings, so a changed escape would stop it from recognising lines written
 * before.
 */
#include "scan/JsonText.h"

#include <cstdint>
#include <cstdio>

#include "text/ShownText.h"

namespace {

// Quotes, backslashes and control characters are escaped; the rest is written as UTF-8 of one to
// four bytes. U+00E9 takes two: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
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

}  // namespace

std::string JsonFromTitle(std::string_view text) {
    std::string out = "\"";
    for (const char32_t code : ShownCharacters(text)) {
        AppendCodePoint(out, code);
    }
    out.push_back('"');
    return out;
}

std::string JsonFromBytes(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(bytes, at, code);
        if (length == 0) {
            // A lone surrogate U+DC80..U+DCFF, as Python's surrogateescape
            // reads such a byte: no text character stands for it, so the
            // bytes come back whole (os.fsencode(json.loads(...)) in Python).
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\udc%02x",
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
            out += escaped;
            ++at;
        } else {
            AppendCodePoint(out, code);
            at += length;
        }
    }
    out.push_back('"');
    return out;
}
