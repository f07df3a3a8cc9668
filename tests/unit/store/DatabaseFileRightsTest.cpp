/*
 * Checks what saving a database and copying its backup do with file permissions. One test tries to
 * replace files of mode 0444 as a user without special rights, and the other, run by root alone,
 * checks that replaced files keep owner, group and mode. Root ignores mode bits, so under root the
 * attempts run in a forked child that gives up its rights and passes the error number back as its
 * exit status.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "store/DatabaseBackup.h"
#include "store/DatabaseWriter.h"
#include "support/StoreFixture.h"
#include "unit/files/WriterTestSupport.h"

namespace {

constexpr uid_t kNobody = 65534;

using DatabaseFileRights = StoreFixture;

// Runs `attempt` (0, or the errno it failed with) as a user whom a file of
// mode 0444 refuses: nobody, in a child, when the tests run as root; this
// user, right here, otherwise. -1 when the child could not become nobody.
int AttemptWithoutRights(const std::function<int()>& attempt) {
    if (::geteuid() != 0) {
        return attempt();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups and group id go first, because after setuid the process no longer has the right
        // to change them.
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped ? attempt() & 0x7f : 0xff);
    }
    int status = 0;
    // The order matters: status is filled in only by a successful waitpid, and the exit code has a
    // meaning only after WIFEXITED.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 0xff) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// as well. The mode is set after writing, since 0444 would refuse the write.
void WriteWithMode(const std::string& path, const std::string& text, mode_t mode) {
    WriteFile(path, text);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST_F(DatabaseFileRights, FilesThisProcessMayNotWriteAreRefused) {
    // The folder lets anyone make files, so only the files' own modes refuse.
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0777), 0);
    Add("[A]", "60");
    ASSERT_NO_FATAL_FAILURE(WriteWithMode(dir_.File("userdb.txt"), "old database", 0444));
    ASSERT_NO_FATAL_FAILURE(WriteWithMode(dir_.File("userdb.BAK"), "old backup", 0444));
    ASSERT_NO_FATAL_FAILURE(WriteWithMode(dir_.File("open.txt"), "old", 0666));
    const struct {
        const char* what;
        std::function<int()> attempt;
        int error;
    } cases[] = {
        {"saving over a read-only database",
         [this] { return SaveDatabase(dir_.File("userdb.txt"), store_) ? 0 : errno; }, EACCES},
        {"copying over a read-only backup",
         [this] { return CopyToBackup(dir_.File("userdb.txt")) ? 0 : errno; }, EACCES},
        {"saving over a file anyone may write",
         [this] { return SaveDatabase(dir_.File("open.txt"), store_) ? 0 : errno; }, 0},
    };
    for (const auto& c : cases) {
        // A child that could not drop its rights gives -1, which matches no expected value and so
        // fails the case.
        EXPECT_EQ(AttemptWithoutRights(c.attempt), c.error) << c.what;
    }
    EXPECT_EQ(ReadFile(dir_.File("userdb.txt")), "old database");
    EXPECT_EQ(ReadFile(dir_.File("userdb.BAK")), "old backup");
    EXPECT_EQ(ReadFile(dir_.File("open.txt")), "[A]\r\nsignature = 60\r\nep_only = false\r\n\r\n");
    // The exact listing also shows that neither the refused nor the successful writes left a
    // temporary file behind.
    EXPECT_EQ(FolderEntries(dir_.Path()),
              (std::vector<std::string>{"open.txt", "userdb.BAK", "userdb.txt"}));
}

TEST_F(DatabaseFileRights, ReplacedFilesKeepOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give files away";
    }
    Add("[A]", "60");
    for (const char* name : {"userdb.txt", "userdb.BAK"}) {
        WriteFile(dir_.File(name), "old");
        ASSERT_EQ(::chown(dir_.File(name).c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(dir_.File(name).c_str(), 0640), 0);
    }
    // The backup is copied from the file just saved, so the two must be equal at the end.
    ASSERT_TRUE(SaveDatabase(dir_.File("userdb.txt"), store_));
    ASSERT_TRUE(CopyToBackup(dir_.File("userdb.txt")));
    for (const char* name : {"userdb.txt", "userdb.BAK"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir_.File(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kNobody) << name;
        EXPECT_EQ(info.st_gid, kNobody) << name;
        // The mask removes the file type bits from st_mode and keeps the permission bits along
        // with setuid, setgid and sticky.
        EXPECT_EQ(info.st_mode & 07777, 0640u) << name;
    }
    EXPECT_EQ(ReadFile(dir_.File("userdb.BAK")), ReadFile(dir_.File("userdb.txt")));
}

}  // namespace
