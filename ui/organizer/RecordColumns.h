#pragma once

#include <array>
#include <string>

#include "platform/ReportColumn.h"
#include "store/RecordSortKeys.h"
#include "store/SignatureRecord.h"

// The five columns of the record list, in order: each sorts the store by the
// key of its name.
using RecordColumn = RecordSortKey;
inline constexpr int kRecordColumnCount = 5;
static_assert(static_cast<int>(RecordColumn::Signature) == kRecordColumnCount - 1);

extern const std::array<ReportColumn, kRecordColumnCount> kRecordColumns;

// The text of a record's cell in a column.
std::string RecordCellText(const SignatureRecord& record, RecordColumn column);
