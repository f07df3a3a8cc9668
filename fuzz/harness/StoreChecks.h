#pragma once

#include <cstdint>
#include <vector>

#include "harness/InputStore.h"

// What holds for any store filled by reading outside input into an empty
// store: every record started by a title line ("[..."), numbered once from
// 1 to the counter, stored in signature order with no signature twice
// whatever its letter case.
void CheckReadRecords(const std::vector<RecordRow>& rows, std::int32_t recordCounter);
