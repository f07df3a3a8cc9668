#include "scan/CheckRun.h"

#include <gtest/gtest.h>

#include "support/StoreFixture.h"
#include "support/TempDir.h"

namespace {

class CheckRunTest : public StoreFixture {};

// Scans that cover only some of the files listed (a run stopped part-way,
// some samples not scanned): the older database's matches are those of the
// files scanned, each beside its own.
TEST_F(CheckRunTest, APartialRunIsComparedWithTheBaselineFileByFile) {
    Add("[New]", "41 42 43 44");
    const SignatureIndex index(store_);
    OwningStore older;
    auto* old = new SignatureRecord;
    old->SetTitle("[Old]");
    old->SetSignature("41 42 43 44");
    older.Add(old);
    const SignatureIndex baseline(older);

    const TempDir dir;
    WriteFile(dir.File("s1"), "xxABCDxx");
    WriteFile(dir.File("s2"), "nothing here");
    WriteFile(dir.File("c1"), "ABCD");
    CheckResult result;
    result.sampleTargets = {{dir.File("s1"), 0}, {dir.File("s2"), 0}};
    result.cleanTargets = {{dir.File("c1"), 0}};
    result.samples = ScanFiles({result.sampleTargets[0]}, index);
    result.clean = ScanFiles(result.cleanTargets, index);
    result.stopped = true;
    TallyCheck(index, result, &baseline);

    ASSERT_EQ(result.report.changes.size(), 2u);
    for (const HitReport::Change& change : result.report.changes) {
        EXPECT_EQ(change.added, std::vector<std::string>{"[New]"}) << change.path;
        EXPECT_EQ(change.lost, std::vector<std::string>{"[Old]"}) << change.path;
    }
    EXPECT_EQ(result.report.changes[1].path, dir.File("c1"));
}

}  // namespace
