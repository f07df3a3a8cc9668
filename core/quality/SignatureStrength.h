#pragma once

#include "text/BytePattern.h"

// The information a pattern carries: one bit for every bit it fixes (8 a
// fixed byte, 4 a half-fixed one, none a "??").
int InformationBits(const BytePattern& pattern);

// How many files (or places) a pattern of `bits` matches by chance: for an
// ep_only record, the share of files whose entry point holds it; for the
// others, the number of chance matches in a GiB of random bytes.
double ChanceMatches(int bits, bool epOnly);

// Below these a record is weak. An ep_only record is tried once a file:
// 32 bits leave one chance match in four billion files. The others are tried
// at every byte: 34 bits leave less than one in 10 GiB.
inline constexpr int kMinEpOnlyBits = 32;
inline constexpr int kMinAnywhereBits = 34;
int MinimumBits(bool epOnly);
