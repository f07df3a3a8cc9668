#include "pe/EntryPointOffset.h"

#include "pe/PEHeader.h"

std::optional<std::uint64_t> EntryPointOffset(std::span<const std::uint8_t> file) {
    CPEHeader header;
    if (!header.Attach(file.data(), file.size())) {
        return std::nullopt;
    }
    // The sampler takes the offset as a signed 32-bit number and skips a negative one.
    const std::uint32_t offset = header.GetEntryPointOffset();
    if (offset > static_cast<std::uint32_t>(INT32_MAX)) {
        return std::nullopt;
    }
    return offset;
}
