#pragma once

#include <array>
#include <string>

#include "platform/ReportColumn.h"
#include "store/RecordSortKeys.h"
#include "store/SignatureRecord.h"

// The five columns of the record list, in order.
enum class RecordColumn { Number, EpOnly, Size, Title, Signature };
inline constexpr int kRecordColumnCount = 5;

extern const std::array<ReportColumn, kRecordColumnCount> kRecordColumns;

// The order a click on the column's header sorts the store in.
RecordSortKey RecordColumnSortKey(RecordColumn column);

// The text of a record's cell in a column.
std::string RecordCellText(const SignatureRecord& record, RecordColumn column);
