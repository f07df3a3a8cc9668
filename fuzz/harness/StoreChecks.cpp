/*
 * Walks the rows once in store order and stops the process at the first broken rule.
 */
#include "harness/StoreChecks.h"

#include <set>

#include "harness/Require.h"
#include "text/AnsiText.h"

void CheckReadRecords(const std::vector<RecordRow>& rows, std::int32_t recordCounter) {
    std::set<std::int32_t> numbers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RecordRow& row = rows[i];
        FUZZ_REQUIRE(!row.title.empty() && row.title.front() == '[');
        FUZZ_REQUIRE(row.epOnly <= 1);
        FUZZ_REQUIRE(row.number >= 1 && row.number <= recordCounter);
        // insert reports false for a number already seen.
        FUZZ_REQUIRE(numbers.insert(row.number).second);
        // Equal neighbours fail too: "60 e8" after "60 E8" compares as 0.
        FUZZ_REQUIRE(i == 0 ||
                     AnsiStricmp(rows[i - 1].signature.c_str(), row.signature.c_str()) < 0);
    }
}
