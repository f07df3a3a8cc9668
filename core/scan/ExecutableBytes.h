#pragma once

#include <array>
#include <cstdint>

// How many parts the shares of kExecutableByteFrequency are counted in.
inline constexpr std::uint32_t kExecutableByteParts = std::uint32_t{1} << 24;

// How often each byte value stands in Windows executables, in parts of
// kExecutableByteParts of their bytes (at least 1): whole files counted,
// headers, code, data and resources alike, as a search through them meets them.
extern const std::array<std::uint32_t, 256> kExecutableByteFrequency;
