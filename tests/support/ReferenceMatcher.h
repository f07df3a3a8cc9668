#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/SignatureStore.h"

// The plainest matcher there is, to check faster ones against: for each
// record of the store in order, its pattern compared byte by byte, under
// its nibble masks, where SearchPlace (pe/SearchPlace.h) says it is looked
// for: at the file's entry point (ep_only records) or at every position of
// the file (the others). Written apart from that code on purpose, entry
// point included. Returns the store indexes that match.
std::vector<int> ReferenceMatches(const SignatureStore& store, std::span<const std::uint8_t> file);
