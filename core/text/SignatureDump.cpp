/*
 * Lays a signature out in rows of 48 characters, each followed by one shown character per group of
 * three. Grouping goes by position alone, so it relies on text in the form "XX XX ".
 */
#include "text/SignatureDump.h"

#include "text/NumberText.h"

namespace {

constexpr std::size_t kPieceLength = 48;

}  // namespace

unsigned char LeadingHexByte(std::string_view text) {
    unsigned value = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        // The view runs on to the end of the row, so it is the blank or "?" after the digits that
        // ends the number.
        if (digit >= 16) {
            break;
        }
        value = ((value << 4) | static_cast<unsigned>(digit)) & 0xFF;
    }
    return static_cast<unsigned char>(value);
}

char ShownCharacter(unsigned char byte) {
    return (byte <= 0x20 || byte == 0x7F || byte == 0xFF) ? '.' : static_cast<char>(byte);
}

std::string FormatSignatureDump(std::string_view signature) {
    std::string dump;
    for (std::size_t at = 0; at < signature.size(); at += kPieceLength) {
        const std::string_view piece = signature.substr(at, kPieceLength);
        dump.append(piece);
        dump.append(kPieceLength - piece.size(), ' ');
        dump.append("  ");
        // A last group lacking its blank still counts: a row of 47 characters shows 16 bytes.
        for (std::size_t group = 0; group < piece.size(); group += 3) {
            dump.push_back(ShownCharacter(LeadingHexByte(piece.substr(group))));
        }
        dump.push_back('\n');
    }
    return dump;
}
