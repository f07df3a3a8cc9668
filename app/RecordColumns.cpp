/*
 * Holds the record list's columns in one static table and formats the text of a record's cells.
 * The table's row order and the case numbers in the switch must agree, since both follow the same
 * column number.
 */
#include "app/RecordColumns.h"

#include <cstdio>

#include "platform/Win32Constants.h"

namespace {

// Longest title or signature text a cell gives; substr clamps, so shorter text comes back whole.
constexpr std::size_t kShownText = 260;

}  // namespace

const RecordColumn* RecordColumns() {
    static const RecordColumn columns[kRecordColumnCount] = {
        {"##", LVCFMT_LEFT, 50, CompareByNumber},
        {"EP", LVCFMT_CENTER, 50, CompareByEpOnly},
        {"Size", LVCFMT_RIGHT, 70, CompareBySize},
        {"Title", LVCFMT_LEFT, 300, CompareByTitle},
        {"Signature (Limited to 512 chrs due M$ Fuck)", LVCFMT_LEFT, 2100, CompareBySignature},
    };
    return columns;
}

std::string RecordCellText(const SignatureRecord& record, int column) {
    char text[32];
    switch (column) {
        case 0:
            // Padded on the left to five places: 42 becomes three blanks and "42", while a longer
            // number widens the text.
            std::snprintf(text, sizeof text, "%5ld", static_cast<long>(record.number));
            return text;
        case 1:
            return record.epOnly == 1 ? "X" : " ";
        case 2:
            std::snprintf(text, sizeof text, "%d", int{record.byteCount});
            return text;
        case 3:
            return record.Title().substr(0, kShownText);
        case 4:
            return record.Signature().substr(0, kShownText);
        default:
            return {};
    }
}
