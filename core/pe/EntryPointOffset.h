#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The file offset of a PE file's entry point, as the sampler takes it;
// nothing for a file that is not a PE.
std::optional<std::uint64_t> EntryPointOffset(std::span<const std::uint8_t> file);
