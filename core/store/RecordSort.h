#pragma once

#include <cstddef>

#include "store/PointerArray.h"

class SignatureRecord;

// Sorts records as a stable sort with the callback would (the order the C
// library's merge sort gives), faster for the five record comparators: each
// record gets its key once, and most comparisons never reach the records.
void SortSlots(SignatureRecord** elements, std::size_t count, PointerCompareFn compare);
