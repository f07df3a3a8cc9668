/*
 * Narrows the entry point's file offset to one that indexes a byte of the file.
 */
#include "pe/SearchPlace.h"

#include "pe/EntryPointOffset.h"

std::optional<std::size_t> EntryPointToSearch(std::span<const std::uint8_t> file) {
    const std::optional<std::uint64_t> entry = EntryPointOffset(file);
    if (!entry || *entry >= file.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*entry);
}
