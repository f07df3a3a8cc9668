/*
 * Checks how paths given by a user become scan targets and how those targets are scanned. A
 * temporary folder holds files, subfolders, a pipe and links, which are expanded with and without
 * recursion. The targets then go through ScanFiles, where order, errors and progress counts must
 * hold.
 */
#include "scan/ScanTargets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "scan/FileScanner.h"
#include "store/OwningStore.h"
#include "support/StoreFixture.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> PathsOf(const std::vector<ScanTarget>& targets) {
    std::vector<std::string> paths;
    for (const ScanTarget& target : targets) {
        paths.push_back(target.path);
    }
    return paths;
}

class ScanTargetsTest : public ::testing::Test {
protected:
    ScanTargetsTest() {
        // Created out of order, so that a sorted result does not come from the order of creation.
        for (const char* name : {"b.exe", "a.exe", "sub/d.dll", "sub/c.dll", "sub/deep/e"}) {
            // The parent folder must exist before a file can be written into it.
            std::filesystem::create_directories(
                std::filesystem::path(dir_.File(name)).parent_path());
            WriteFile(dir_.File(name), "MZ");
        }
        ::mkfifo(dir_.File("pipe").c_str(), 0600);
        std::filesystem::create_symlink(dir_.File("a.exe"), dir_.File("link.exe"));
        std::filesystem::create_directory_symlink(dir_.File("sub"), dir_.File("zlinked"));
    }

    TempDir dir_;
};

TEST_F(ScanTargetsTest, FoldersGiveTheirFilesSortedAndSubfoldersOnlyWhenRecursive) {
    const std::string root = dir_.Path();
    EXPECT_EQ(PathsOf(ExpandScanTargets({root}, false)),
              (std::vector<std::string>{root + "/a.exe", root + "/b.exe", root + "/link.exe"}));
    // The link to a file is listed, while the pipe and the linked folder are not, even when
    // recursive. The order is that of the whole paths as text.
    EXPECT_EQ(
        PathsOf(ExpandScanTargets({root}, true)),
        (std::vector<std::string>{root + "/a.exe", root + "/b.exe", root + "/link.exe",
                                  root + "/sub/c.dll", root + "/sub/d.dll", root + "/sub/deep/e"}));
}

TEST_F(ScanTargetsTest, PathsGivenAreKeptInOrderWithTheirErrors) {
    const std::vector<ScanTarget> targets = ExpandScanTargets(
        {dir_.File("b.exe"), dir_.File("missing"), dir_.File("pipe"), dir_.File("a.exe")}, false);
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[1].error, ENOENT);
    // A pipe named directly passes expansion without an error and is marked as not regular when
    // scanned. An ordinary open for reading would wait there for a writer.
    EXPECT_EQ(targets[2].error, 0);

    OwningStore store;
    auto* record = new SignatureRecord;
    record->SetTexts("[MZ]", "4D 5A", "");
    store.Add(record);
    const SignatureIndex index(store);
    // Two workers: the results still come in the targets' order.
    const std::vector<FileScan> scans = ScanFiles(targets, index, 2);
    ASSERT_EQ(scans.size(), 4u);
    EXPECT_EQ(scans[0].path, dir_.File("b.exe"));
    EXPECT_EQ(scans[0].records, std::vector<int>{0});
    EXPECT_EQ(scans[1].error, ENOENT);
    EXPECT_TRUE(scans[2].notRegular);
    EXPECT_TRUE(scans[2].records.empty());
    EXPECT_EQ(scans[3].records, std::vector<int>{0});

    // Counted in a progress, each file once; a stopped progress reads no more.
    TaskProgress progress;
    EXPECT_EQ(ScanFiles(targets, index, 2, &progress).size(), 4u);
    // The missing file and the pipe count as done too.
    EXPECT_EQ(progress.Done(), 4u);
    EXPECT_FALSE(progress.Current().empty());
    progress.Stop();
    // A stopped scan gives an empty list, not four blank results, so callers cannot index it by
    // target. The count stays at 4 from the run before.
    EXPECT_TRUE(ScanFiles(targets, index, 2, &progress).empty());
    EXPECT_EQ(progress.Done(), 4u);
}

}  // namespace
