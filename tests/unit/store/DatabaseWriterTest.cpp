/*
 * Saves the fixture's store_ through SaveDatabase, FormatDatabase and WriteDatabaseTo and compares
 * the resulting bytes with expected text. Path-based saves are checked for replacing a file,
 * following a link and failing without damage to what was there. Descriptor-based writes are
 * checked for complete output, an open descriptor afterwards and a usable errno. The tests fill
 * store_ with Add and keep their files in dir_, so whatever else appears in that folder was left
 * by the writer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "store/DatabaseWriter.h"
#include "support/FileLimits.h"
#include "support/StoreFixture.h"

namespace {

using DatabaseWriter = StoreFixture;

// B is added before A, yet A must come out first, so the output follows the store's order and not
// the order of adding. The trailing spaces of the signature and the comment must survive as well.
TEST_F(DatabaseWriter, WritesEveryRecordInStoreOrder) {
    Add("[B] // Hint = EP,$0000", "E8 ?? ", true);
    Add("[A]", "60 E8", false)->SetComment("two lines ");
    ASSERT_TRUE(SaveDatabase(dir_.File("out.txt"), store_));
    EXPECT_EQ(ReadFile(dir_.File("out.txt")),
              "[A]\r\nsignature = 60 E8\r\nep_only = false\r\n#comment: two lines \r\n\r\n"
              "[B] // Hint = EP,$0000\r\nsignature = E8 ?? \r\nep_only = true\r\n\r\n");
}

TEST_F(DatabaseWriter, TheTextInMemoryIsTheFilesBytes) {
    Add("[B] // Hint = $EP_WIN + $10", "E8 ?? ", true)->SetComment("a comment");
    Add("[A]", "60 E8", false);
    ASSERT_TRUE(SaveDatabase(dir_.File("out.txt"), store_));
    const std::string file = ReadFile(dir_.File("out.txt"));
    // Checking for known content first keeps the comparison below from passing on two empty texts.
    ASSERT_NE(file.find("[A]\r\nsignature = 60 E8\r\n"), std::string::npos);
    EXPECT_EQ(FormatDatabase(store_), file);
}

TEST_F(DatabaseWriter, EmptyStoreGivesAnEmptyFile) {
    // The old content shows that saving an empty store really empties the file instead of skipping
    // the write.
    WriteFile(dir_.File("out.txt"), "old");
    ASSERT_TRUE(SaveDatabase(dir_.File("out.txt"), store_));
    EXPECT_EQ(ReadFile(dir_.File("out.txt")), "");
}

TEST_F(DatabaseWriter, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    WriteFile(dir_.File("out.txt"), "old content");
    ::chmod(dir_.File("out.txt").c_str(), 0640);
    Add("[A]", "60");
    ASSERT_TRUE(SaveDatabase(dir_.File("out.txt"), store_));
    EXPECT_EQ(ReadFile(dir_.File("out.txt")), "[A]\r\nsignature = 60\r\nep_only = false\r\n\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(dir_.File("out.txt").c_str(), &info), 0);
    // The mode set before the save must still be there, so a replacement file has to take over the
    // mode of the one it replaces.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_TRUE(OnlyFileIn(dir_.Path(), "out.txt"));
}

TEST_F(DatabaseWriter, WritesThroughALinkToItsFile) {
    WriteFile(dir_.File("real.txt"), "old");
    // The link's target is relative, so it resolves against the link's own folder and not the
    // working directory.
    std::filesystem::create_symlink("real.txt", dir_.File("link.txt"));
    Add("[A]", "60");
    ASSERT_TRUE(SaveDatabase(dir_.File("link.txt"), store_));
    // Replacing the link itself would also give the right text when read through it. The link must
    // remain and the new text must be in real.txt.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("link.txt")));
    EXPECT_EQ(ReadFile(dir_.File("real.txt")), "[A]\r\nsignature = 60\r\nep_only = false\r\n\r\n");
}

TEST_F(DatabaseWriter, FailsWhenTheTargetIsAFolder) {
    std::filesystem::create_directory(dir_.File("folder.txt"));
    Add("[A]", "60");
    EXPECT_FALSE(SaveDatabase(dir_.File("folder.txt"), store_));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File("folder.txt")));
    // The failed save must also clear away what it may have created beside the folder.
    EXPECT_TRUE(OnlyFileIn(dir_.Path(), "folder.txt"));
}

TEST_F(DatabaseWriter, FailsWhereNoFileCanBeMade) {
    Add("[A]", "60");
    EXPECT_FALSE(SaveDatabase("/proc/ruvo-userdb.txt", store_)) << "no file can be made in /proc";
    EXPECT_FALSE(SaveDatabase(dir_.File("no-such-folder/userdb.txt"), store_));
}

TEST_F(DatabaseWriter, FailsInAReadOnlyFolder) {
    Add("[A]", "60");
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold back root";
    }
    const std::string folder = dir_.File("locked");
    std::filesystem::create_directory(folder);
    // The file has to be written before the folder loses its write permission, or it could not be
    // created.
    WriteFile(folder + "/userdb.txt", "old content");
    ::chmod(folder.c_str(), 0555);
    EXPECT_FALSE(SaveDatabase(folder + "/userdb.txt", store_));
    EXPECT_EQ(ReadFile(folder + "/userdb.txt"), "old content");
}

TEST_F(DatabaseWriter, AFailedWriteLeavesTheOldFileWhole) {
    WriteFile(dir_.File("userdb.txt"), "old content");
    // A record takes at least 55 bytes here: 12 for the title line, 24 for the signature, 17 for
    // ep_only and 2 for the blank line. 3000 of them exceed 165,000 bytes, far past the 4096
    // limit, so the save fails partway.
    for (int i = 0; i < 3000; ++i) {
        Add("[Record " + std::to_string(i) + "]", "60 E8 " + std::to_string(1000 + i));
    }
    bool saved = true;
    {
        // The limit object lives only for the save; its scope ends before the results are checked.
        FileSizeLimit limit(4096);
        saved = SaveDatabase(dir_.File("userdb.txt"), store_);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(dir_.File("userdb.txt")), "old content");
    EXPECT_TRUE(OnlyFileIn(dir_.Path(), "userdb.txt"));
}

TEST_F(DatabaseWriter, ADescriptorGetsTheFilesBytesAndStaysOpen) {
    // Past the writer's block size, so the text goes out in several writes.
    for (int i = 0; i < 20000; ++i) {
        Add("[Record " + std::to_string(i) + "]", "60 E8 " + std::to_string(100000 + i), i % 2);
    }
    const int fd = ::open(dir_.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteDatabaseTo(fd, store_));
    // The write lands at the descriptor's current offset, so finding "end" right after the text
    // also shows that the offset was left at the end.
    EXPECT_EQ(::write(fd, "end", 3), 3) << "the caller's descriptor stays open";
    ::close(fd);
    const std::string text = FormatDatabase(store_);
    ASSERT_GT(text.size(), std::size_t{1} << 20);
    EXPECT_EQ(ReadFile(dir_.File("out.txt")), text + "end");
}

TEST_F(DatabaseWriter, ADescriptorThatTakesNothingIsAFailureWithItsReason) {
    Add("[A]", "60");
    // On Linux this device refuses writes with ENOSPC, which stands in for a full disk.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Clearing errno keeps a stale value from satisfying the check, which comes before close can
    // change it.
    errno = 0;
    EXPECT_FALSE(WriteDatabaseTo(fd, store_));
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    EXPECT_FALSE(WriteDatabaseTo(-1, store_));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
