#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "store/SignatureRecord.h"

// Where a record is looked for in a file, the one rule the scan, Shortest,
// shadowing, the code model and the YARA export follow:
// - an ep_only record only at the file offset of the file's entry point
//   (EntryPointToSearch): a file that is not a PE, or whose entry point lies
//   outside it, holds no such record;
// - any other record at every offset of the file.
// Either way the record is there when every byte of its pattern stands
// there, under its nibble masks, within the file.
enum class SearchPlace { EntryPoint, Anywhere };

inline SearchPlace SearchPlaceOf(bool epOnly) {
    return epOnly ? SearchPlace::EntryPoint : SearchPlace::Anywhere;
}

inline SearchPlace SearchPlaceOf(const SignatureRecord& record) {
    return SearchPlaceOf(record.epOnly != 0);
}

// The offset an ep_only record is looked for at in these bytes: the entry
// point's file offset when the bytes are a PE file's and it lies within them.
std::optional<std::size_t> EntryPointToSearch(std::span<const std::uint8_t> file);
