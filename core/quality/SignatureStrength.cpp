/*
 * Weighs a pattern in bits, by plain count and by the model, and turns bits into expected matches
 * and then into words. Each bit halves the expected matches, so the wording works from
 * ChanceMatches and rounds through RoughCount.
 */
#include "quality/SignatureStrength.h"

#include <cmath>
#include <cstdio>

int InformationBits(const BytePattern& pattern) {
    int bits = 0;
    for (const std::uint8_t mask : pattern.mask) {
        bits += FixedBits(mask);
    }
    return bits;
}

double ChanceMatches(double bits, bool epOnly) {
    const double perPlace = std::exp2(-bits);
    // 2^30 is the number of places in a GiB: 34 bits give 2^-4, or 0.0625 matches.
    return epOnly ? perPlace : perPlace * std::ldexp(1.0, 30);
}

PatternStrength StrengthOf(const BytePattern& pattern, bool epOnly, const CodeModel& model,
                           double upTo) {
    return {InformationBits(pattern), model.Bits(pattern, SearchPlaceOf(epOnly), upTo)};
}

namespace {

// A count to two figures, as people say it: 40, 1,300, 4,300,000.
std::string RoughCount(double count) {
    // Small counts keep their fraction here; the whole-number path below would lose it, and log10
    // of zero is not finite.
    if (count < 10) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2g", count);
        return text;
    }
    // 1,284 gives a scale of 100, so 12.84 rounds to 13 and yields 1300.
    const double scale = std::pow(10.0, std::floor(std::log10(count)) - 1);
    const auto whole = static_cast<unsigned long long>(std::round(count / scale) * scale);
    std::string digits = std::to_string(whole);
    // Working from the right keeps the positions still to come valid; stopping at 0 avoids a
    // leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

}  // namespace

std::string RealCodeChanceText(double modelBits, bool epOnly) {
    const double chance = ChanceMatches(modelBits, epOnly);
    if (epOnly) {
        return chance >= 1
                   ? "the entry code of common compilers begins so in about every program"
                   : "the entry code of common compilers begins so in about one program in " +
                         RoughCount(1 / chance);
    }
    return "real code holds it about " + RoughCount(chance) + " times a GiB";
}

int MinimumBits(bool epOnly) {
    return epOnly ? kMinEpOnlyBits : kMinAnywhereBits;
}
