/*
 * Checks what a writer leaves in the folder when it is killed, dropped, or overlapped by another
 * writer. The new text goes to a staging file, named or unnamed, and reaches the target only at
 * Commit, so until then the target must read "old". The fixture makes a folder with two files, and
 * the tests compare its whole listing, which shows a stray staging file under whatever name.
 * Killing needs a real process, so the writer runs in a forked child.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "unit/files/WriterTestSupport.h"

namespace {

using Names = std::vector<std::string>;
using Staging = AtomicFileWriter::Staging;

class AtomicFileWriterLeftover : public ::testing::Test {
protected:
    AtomicFileWriterLeftover() {
        WriteFile(target_, "old");
        WriteFile(dir_.File("other.txt"), "old");
    }

    // Starts a writer of the target in a child, lets it write a good part of
    // its text and kills it there.
    void KillWriterPartWay(Staging staging) const {
        // The pipe tells the parent when the child has written, so the kill cannot come too early.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            AtomicFileWriter writer(target_, AtomicFileWriter::Links::Follow, staging);
            // The child leaves only by _exit or the signal, so it never runs the fixture's
            // clean-up on the folder it shares with the parent.
            if (!writer.Open()) {
                ::_exit(1);
            }
            writer.Write(std::string(1 << 20, 'x'));  // past the buffer, so on disk
            if (::write(ready[1], "w", 1) != 1) {
                ::_exit(1);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char written = 0;
        // Returns 0 if the child exits early: the parent has closed its own writing end, so the
        // pipe then has no writer left.
        const ssize_t got = ::read(ready[0], &written, 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked only after the child is killed and reaped, so a failure here leaves no process
        // behind.
        ASSERT_EQ(got, 1) << "the writer did not get going";
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    TempDir dir_;
    // Must stay below dir_, as members are set up in the order they are declared.
    std::string target_ = dir_.File("userdb.txt");
};

TEST_F(AtomicFileWriterLeftover, AKilledWriterLeavesNoFile) {
    // A failed ASSERT in the helper returns from the helper alone; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(KillWriterPartWay(Staging::Unnamed));
    EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"other.txt", "userdb.txt"}));
    EXPECT_EQ(ReadFile(target_), "old");
}

TEST_F(AtomicFileWriterLeftover, TheNextWriterInTheFolderRemovesANamedLeftover) {
    // Of the same file, or of any other in the folder: a leftover of a file
    // never saved again would otherwise stay for good.
    for (const std::string next : {"userdb.txt", "other.txt"}) {
        ASSERT_NO_FATAL_FAILURE(KillWriterPartWay(Staging::Named));
        EXPECT_EQ(ReadFile(target_), "old");
        // Saves the text the file already has, so the second round starts from the same folder as
        // the first.
        ASSERT_EQ(Save(dir_.File(next), "old"), 0);
        EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"other.txt", "userdb.txt"})) << next;
        EXPECT_EQ(ReadFile(target_), "old");
    }
}

TEST_F(AtomicFileWriterLeftover, AWriterAtWorkKeepsItsFile) {
    const struct {
        Staging staging;
        bool prepared;  // an unnamed file has a name once prepared
    } cases[] = {{Staging::Named, false}, {Staging::Unnamed, true}};
    for (const auto& c : cases) {
        AtomicFileWriter first(target_, AtomicFileWriter::Links::Follow, c.staging);
        ASSERT_TRUE(first.Open());
        first.Write("first");
        if (c.prepared) {
            ASSERT_TRUE(first.Prepare());
        }
        // This save looks for leftovers while the first writer's staging file has a name, and must
        // tell one in use from an abandoned one. Had it removed that file, the Commit below would
        // fail.
        ASSERT_EQ(Save(target_, "second", Staging::Named), 0);
        EXPECT_TRUE(first.Commit()) << std::strerror(first.Error());
        EXPECT_EQ(ReadFile(target_), "first");
        EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"other.txt", "userdb.txt"}));
    }
}

TEST_F(AtomicFileWriterLeftover, APreparedWriterDroppedUncommittedLeavesTheOldFile) {
    for (const auto staging : {Staging::Unnamed, Staging::Named}) {
        {
            // The inner block ends the writer's life without a Commit, before the folder is
            // checked.
            AtomicFileWriter writer(target_, AtomicFileWriter::Links::Follow, staging);
            ASSERT_TRUE(writer.Open());
            writer.Write("new");
            ASSERT_TRUE(writer.Prepare());
            EXPECT_EQ(ReadFile(target_), "old");
        }
        EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"other.txt", "userdb.txt"}));
        EXPECT_EQ(ReadFile(target_), "old");
    }
}

}  // namespace
