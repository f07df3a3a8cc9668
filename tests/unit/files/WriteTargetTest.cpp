/*
 * Checks how FindWriteTarget turns a path into the place to write. A regular or absent file gives
 * a Replace target with links followed and the path split into folder and name; a FIFO gives a
 * Direct target under the path as given. A refusal returns false with the reason in errno.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/WriteTarget.h"
#include "support/TempDir.h"

namespace {

using Kind = WriteTarget::Kind;

class WriteTargetFinding : public ::testing::Test {
protected:
    WriteTargetFinding() {
        WriteFile(dir_.File("plain.txt"), "text");
        std::filesystem::create_directory(dir_.File("sub"));
        std::filesystem::create_directory(dir_.File("folder"));
        ::mkfifo(dir_.File("fifo").c_str(), 0600);
        // missing.txt is never made, so "dangling" names a file that does not exist yet, and
        // "chain" reaches it in two steps.
        Link("missing.txt", "dangling");
        Link("dangling", "chain");
        Link("../plain.txt", "sub/up");
        Link(dir_.File("plain.txt"), "absolute");
        Link("loop", "loop");
        Link("ping", "pong");
        Link("pong", "ping");
        Link("folder", "folder-link");
        Link("fifo", "fifo-link");
    }

    // The text is stored in the link as it stands and need not name anything that exists; only the
    // link's own name is placed in the test folder.
    void Link(const std::string& text, const std::string& name) {
        std::filesystem::create_symlink(text, dir_.File(name));
    }

    TempDir dir_;
};

TEST_F(WriteTargetFinding, FollowsLinksToWhatTheyName) {
    const struct {
        const char* given;
        Kind kind;
        const char* path;  // in the folder
        bool exists;
    } cases[] = {
        {"plain.txt", Kind::Replace, "plain.txt", true},
        {"new.txt", Kind::Replace, "new.txt", false},
        {"dangling", Kind::Replace, "missing.txt", false},
        {"chain", Kind::Replace, "missing.txt", false},
        {"sub/up", Kind::Replace, "sub/../plain.txt", true},
        {"absolute", Kind::Replace, "plain.txt", true},
        {"fifo", Kind::Direct, "fifo", true},
        {"fifo-link", Kind::Direct, "fifo-link", true},
    };
    for (const auto& c : cases) {
        WriteTarget target;
        ASSERT_TRUE(FindWriteTarget(dir_.File(c.given), target)) << c.given;
        EXPECT_EQ(target.kind, c.kind) << c.given;
        // A relative link counts from the link's own folder and the result is not tidied: sub/up
        // gives sub/../plain.txt.
        EXPECT_EQ(target.path, dir_.File(c.path)) << c.given;
        EXPECT_EQ(target.exists, c.exists) << c.given;
        if (c.kind == Kind::Replace) {
            EXPECT_EQ(target.folder + "/" + target.name, target.path) << c.given;
        }
    }
}

TEST_F(WriteTargetFinding, RefusesWhatCannotBeWritten) {
    const struct {
        std::string given;
        int error;
    } cases[] = {
        {dir_.File("loop"), ELOOP},
        {dir_.File("ping"), ELOOP},
        {dir_.File("folder"), EISDIR},
        {dir_.File("folder-link"), EISDIR},
        {dir_.File("plain.txt/inside"), ENOTDIR},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        WriteTarget target;
        // Cleared so that an errno left by an earlier case cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(FindWriteTarget(c.given, target)) << c.given;
        EXPECT_EQ(errno, c.error) << c.given;
    }
}

TEST(WriteTargetName, WithoutAFolderIsInTheCurrentOne) {
    TempDir dir;
    // Declared after dir and so destroyed before it, while the folder still exists.
    const CurrentDirectory inDir(dir.Path());
    std::filesystem::create_symlink("named.txt", "link");
    const struct {
        const char* given;
        const char* name;
    } cases[] = {{"userdb.txt", "userdb.txt"}, {"link", "named.txt"}};
    for (const auto& c : cases) {
        WriteTarget target;
        ASSERT_TRUE(FindWriteTarget(c.given, target)) << c.given;
        // A bare name has no folder part; "." stands in for it, so folder and name still join into
        // a usable path.
        EXPECT_EQ(target.folder, ".") << c.given;
        EXPECT_EQ(target.name, c.name) << c.given;
    }
}

}  // namespace
