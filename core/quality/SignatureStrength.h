#pragma once

#include <string>

#include "quality/CodeModel.h"
#include "text/BytePattern.h"

// The information a pattern carries: one bit for every bit it fixes (8 a
// fixed byte, 4 a half-fixed one, none a "??").
int InformationBits(const BytePattern& pattern);

// How many files (or places) a pattern of `bits` matches by chance: for an
// ep_only record, the share of files whose entry point holds it; for the
// others, the number of chance matches in a GiB of random bytes.
double ChanceMatches(double bits, bool epOnly);

// What a pattern is worth: the uniform bits it fixes, and the bits the
// model of real code gives it where the record is looked for. The model
// only ever takes worth away: bytes rare in compilers' code are not rare in
// what is scanned (packed programs are everywhere), so a pattern is worth
// the lesser of the two.
struct PatternStrength {
    int bits = 0;
    double modelBits = 0;
    double Worth() const { return modelBits < bits ? modelBits : bits; }
};
// The model's bits stop at `upTo`.
PatternStrength StrengthOf(const BytePattern& pattern, bool epOnly, const CodeModel& model,
                           double upTo = CodeModel::kBitsCap);

// What the model's bits mean in real code, in words: "the entry code of
// common compilers begins so in about one program in 40", or "real code
// holds it about 3 times a GiB".
std::string RealCodeChanceText(double modelBits, bool epOnly);

// Below these (by the model of real code) a record is weak. An ep_only record is tried once a file:
// 32 bits leave one chance match in four billion files. The others are tried
// at every byte: 34 bits leave less than one in 10 GiB.
inline constexpr int kMinEpOnlyBits = 32;
inline constexpr int kMinAnywhereBits = 34;
// Enough of the model's bits to decide weakness for any record.
inline constexpr double kBitsToJudge = kMinAnywhereBits;
int MinimumBits(bool epOnly);
