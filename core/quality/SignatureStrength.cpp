#include "quality/SignatureStrength.h"

#include <bit>
#include <cmath>

int InformationBits(const BytePattern& pattern) {
    int bits = 0;
    for (const std::uint8_t mask : pattern.mask) {
        bits += std::popcount(mask);
    }
    return bits;
}

double ChanceMatches(int bits, bool epOnly) {
    const double perPlace = std::ldexp(1.0, -bits);
    return epOnly ? perPlace : perPlace * std::ldexp(1.0, 30);
}

int MinimumBits(bool epOnly) {
    return epOnly ? kMinEpOnlyBits : kMinAnywhereBits;
}
