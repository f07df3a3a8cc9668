/*
 * Makes random signature texts and files in which those signatures have a fair chance of
 * occurring. RandomFileWith lays down alphabet bytes, then runs of one byte, then copies made by
 * BytesMatching, each layer overwriting the one before. All randomness comes from the caller's
 * generator, so the order of the draws decides what a given seed produces.
 */
#include "support/RandomSignatures.h"

#include <algorithm>

#include "text/BytePattern.h"

namespace {

constexpr char kAlphabet[] = {'\x00', '\x60', '\xE8', '\x4D', '\x5A', '\xFF', '\x8B', '\xC3'};

char RandomByte(std::mt19937& random) {
    return kAlphabet[random() % sizeof kAlphabet];
}

std::string Group(std::mt19937& random) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(RandomByte(random));
    std::string group = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
    switch (random() % 8) {
        case 0:
            return "??";
        case 1:
            group[1] = '?';
            break;
        case 2:
            group[0] = '?';
            break;
        default:
            break;
    }
    return group;
}

}  // namespace

std::string RandomSignatureText(std::mt19937& random, int maxGroups) {
    std::vector<std::string> groups;
    // maxGroups must be positive, as it is the divisor here.
    const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(maxGroups));
    for (int i = 0; i < count; ++i) {
        groups.push_back(Group(random));
    }
    // These runs come on top of maxGroups: up to three groups in front and three behind, so 10 can
    // grow to 16.
    if (random() % 4 == 0) {
        groups.insert(groups.begin(), random() % 3 + 1, "??");
    }
    if (random() % 4 == 0) {
        groups.insert(groups.end(), random() % 3 + 1, "??");
    }
    std::string text;
    for (const std::string& group : groups) {
        text += (text.empty() ? "" : " ") + group;
    }
    return text;
}

// The parse fault is not looked at, so the caller passes only texts that parse.
std::string BytesMatching(const std::string& signature, std::mt19937& random) {
    const BytePattern pattern = ParseBytePattern(signature).pattern;
    std::string bytes;
    for (std::size_t i = 0; i < pattern.Size(); ++i) {
        const auto filler = static_cast<std::uint8_t>(random());
        // The filler reaches only the bits the mask leaves open: value E0, mask F0 and filler 3B
        // give EB.
        bytes.push_back(static_cast<char>(pattern.value[i] | (filler & ~pattern.mask[i])));
    }
    return bytes;
}

std::string RandomFileWith(const std::vector<std::string>& signatures, std::size_t size,
                           std::mt19937& random) {
    std::string file(size, '\0');
    std::generate(file.begin(), file.end(), [&] { return RandomByte(random); });
    // With size 0 or no signatures the draws below would divide by zero.
    if (size == 0 || signatures.empty()) {
        return file;
    }
    // Runs of one byte, as zero-filled sections have, some longer than any signature.
    for (std::size_t runs = random() % 3; runs > 0; --runs) {
        const std::size_t at = random() % size;
        const std::size_t length = std::min<std::size_t>(random() % 120, size - at);
        file.replace(at, length, length, RandomByte(random));
    }
    for (std::size_t copies = random() % 6; copies > 0; --copies) {
        const std::string& signature = signatures[random() % signatures.size()];
        // A signature that does not parse still uses up one of the copies.
        if (ParseBytePattern(signature).fault != PatternFault::None) {
            continue;
        }
        const std::string bytes = BytesMatching(signature, random);
        const std::size_t at = random() % size;
        // Both lengths are cut to what is left, so the file keeps its size: at offset 95 of 100, a
        // 10-byte copy writes its first 5 bytes.
        file.replace(at, std::min(bytes.size(), size - at), bytes, 0, size - at);
    }
    return file;
}
