/*
 * Walks the bytes one UTF-8 sequence at a time, copying those that may be shown and escaping the
 * rest byte by byte.
 */
#include "text/TerminalText.h"

#include <cstdint>
#include <cstdio>

#include "text/ShownText.h"

std::string EscapedForTerminal(std::string_view bytes, LineBreaks lines) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(bytes, at, code);
        // The upper range covers the C1 controls, which valid UTF-8 can carry in two bytes.
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        const bool lineBreak = code == '\t' || code == '\n' || code == '\r';
        if (length != 0 && (!control || (lineBreak && lines == LineBreaks::Keep))) {
            out.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
        out += escaped;
        // Advancing by one byte makes decoding start afresh inside a refused sequence: C2 9B
        // becomes "\xC2" and then "\x9B".
        ++at;
    }
    return out;
}
