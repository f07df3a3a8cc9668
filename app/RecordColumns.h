#pragma once

#include <string>

#include "store/PointerArray.h"
#include "store/RecordComparators.h"
#include "store/SignatureRecord.h"

struct RecordColumn {
    const char* header;
    int format;  // LVCFMT_*
    int width;
    PointerCompareFn compare;
};

// The five columns of the record list, in order.
const RecordColumn* RecordColumns();
inline constexpr int kRecordColumnCount = 5;

// The text of a record's cell in a column; empty for any other column.
std::string RecordCellText(const SignatureRecord& record, int column);
