// The comparison and merge of two records over any two texts: every cell of
// the table, and the merge after taking every row from either record.
//
// Ten million executions in ten minutes are out of this target's reach (it
// makes about 4 million): the table's cells, up to 2,731 rows of nine, are
// each formatted a few times over, some 150 microseconds an input under the
// sanitizers and coverage tracing where ten million would allow 60.
//
// Input: a flags byte (the records' ep_only), then the first signature up to
// the first NUL and the second after it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diff/SignatureDiff.h"
#include "harness/InputCursor.h"
#include "harness/Require.h"

namespace {

SignatureRecord Record(std::string_view signature, bool epOnly) {
    SignatureRecord record;
    record.SetSignature(signature);
    record.epOnly = epOnly ? 1 : 0;
    return record;
}

std::vector<std::string> Column(const SignatureDiff& diff, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < diff.RowCount(); ++row) {
        cells.push_back(diff.CellText(row, column));
    }
    return cells;
}

void CheckTable(const SignatureDiff& diff) {
    const int rows = diff.RowCount();
    for (int column = -1; column <= static_cast<int>(kDiffColumnNames.size()); ++column) {
        FUZZ_REQUIRE(diff.CellText(-1, column).empty() && diff.CellText(rows, column).empty());
    }
    for (int row = 0; row < rows; ++row) {
        FUZZ_REQUIRE(diff.CellText(row, -1).empty());
        FUZZ_REQUIRE(diff.CellText(row, static_cast<int>(kDiffColumnNames.size())).empty());
        for (int column : {2, 3, 7}) {
            FUZZ_REQUIRE(diff.CellText(row, column).size() <= 2);
        }
        for (int column : {5, 6, 8}) {
            FUZZ_REQUIRE(diff.CellText(row, column).size() <= 1);
        }
        const std::string mark = diff.CellText(row, 4);
        FUZZ_REQUIRE(mark.empty() || mark == "*");
        // Rows both records have and agree on keep their pair in the merge.
        if (mark.empty() && row < diff.Merge().byteCount) {
            FUZZ_REQUIRE(diff.CellText(row, 7) == diff.CellText(row, 2));
        }
        FUZZ_REQUIRE(!diff.CellText(row, 0).empty() && !diff.CellText(row, 1).empty());
    }
}

// Taking every row from one record makes the merge that record's, row for
// row, wherever the merge has the row.
void CheckTakeAll(SignatureDiff& diff, bool fromFirst, const std::vector<int>& allRows) {
    const SignatureRecord& from = fromFirst ? diff.First() : diff.Second();
    if (fromFirst) {
        diff.SetToFirst(allRows);
    } else {
        diff.SetToSecond(allRows);
    }
    const int column = fromFirst ? 2 : 3;
    const int rows = std::min<int>(from.byteCount, diff.Merge().byteCount);
    for (int row = 0; row < rows; ++row) {
        FUZZ_REQUIRE(diff.CellText(row, 7) == diff.CellText(row, column));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputCursor input(data, size);
    const std::uint8_t flags = input.Byte();
    const std::string_view firstText = input.Until('\0');
    const std::string_view secondText = input.Rest();
    SignatureDiff diff(Record(firstText, flags & 1), Record(secondText, flags & 2));
    FUZZ_REQUIRE(diff.RowCount() == std::max(diff.First().byteCount, diff.Second().byteCount));
    FUZZ_REQUIRE(diff.Merge().epOnly == ((flags & 3) != 0 ? 1 : 0));
    FUZZ_REQUIRE(diff.Merge().byteCount <= diff.RowCount());
    FUZZ_REQUIRE(diff.Merge().Signature().size() <= SignatureRecord::kMaxSignature);
    CheckTable(diff);
    const std::vector<std::string> recalculated = Column(diff, 7);

    std::vector<int> allRows{-1};
    for (int row = 0; row <= diff.RowCount(); ++row) {
        allRows.push_back(row);
    }
    CheckTakeAll(diff, true, allRows);
    CheckTable(diff);
    CheckTakeAll(diff, false, allRows);
    // Choices are discarded by a recalculation.
    diff.Recalc();
    FUZZ_REQUIRE(Column(diff, 7) == recalculated);
    return 0;
}
