/*
 * Converts text between the program's byte strings and the widgets' QString, using Windows-1252 on
 * the way back where it can.
 */
#include "platform/AnsiCodec.h"

#include <optional>

#include "text/ShownText.h"

namespace {

// The Windows-1252 byte of a character; nothing for one it does not hold.
std::optional<char> ToAnsiChar(char16_t unit) {
    // In these ranges the byte equals the Unicode value.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    // The remaining bytes are tried in turn: the euro sign, U+20AC, is found at 0x80.
    for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
        if (Windows1252CodePoint(static_cast<unsigned char>(byte)) == unit) {
            return static_cast<char>(byte);
        }
    }
    return std::nullopt;
}

}  // namespace

QString FromAnsi(std::string_view text) {
    const std::u32string characters = ShownCharacters(text);
    return QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size()));
}

std::string ToAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> byte = ToAnsiChar(text.at(i).unicode());
        if (!byte) {
            // One character that does not fit turns the whole text into UTF-8, dropping the bytes
            // gathered so far, so the two encodings never mix.
            return text.toUtf8().toStdString();
        }
        out.push_back(*byte);
    }
    return out;
}
