/*
 * Supplies the record list's column headings, alignments and widths, and formats one record's
 * value for one cell; the array's order must match the enum values that the cell function switches
 * on.
 */
#include "organizer/RecordColumns.h"

#include <cstdio>

#include "text/Limits.h"

const std::array<ReportColumn, kRecordColumnCount> kRecordColumns = {{
    {"##", ColumnAlignment::Left, 50},
    {"EP", ColumnAlignment::Center, 50},
    {"Size", ColumnAlignment::Right, 70},
    {"Title", ColumnAlignment::Left, 300},
    {"Signature (Limited to 512 chrs due M$ Fuck)", ColumnAlignment::Left, 2100},
}};

std::string RecordCellText(const SignatureRecord& record, RecordColumn column) {
    char text[32];
    switch (column) {
        case RecordColumn::Number:
            // Padded to five places, so 42 becomes "   42".
            std::snprintf(text, sizeof text, "%5ld", static_cast<long>(record.number));
            return text;
        case RecordColumn::EpOnly:
            return record.epOnly == 1 ? "X" : " ";
        case RecordColumn::Size:
            std::snprintf(text, sizeof text, "%d", int{record.byteCount});
            return text;
        case RecordColumn::Title:
            return std::string(record.Title().substr(0, kMaxShownText));
        case RecordColumn::Signature:
            break;
    }
    // Signatures come here from the switch; a text shorter than the limit is returned whole.
    return std::string(record.Signature().substr(0, kMaxShownText));
}
