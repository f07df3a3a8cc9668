/*
 * Checks how the writer treats the different things a target path can lead to. A regular file, or
 * a name that does not exist yet, gets a new file under its name, while a FIFO, a device or an
 * open descriptor is written in place. Links are followed to their end unless Links::Replace is
 * asked for, which puts a regular file where the link stood. Save returns 0 or the system's error
 * number. The tests then look at the type of each node and at the folder's listing, to see that
 * nothing was swapped or left over.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/FolderSync.h"
#include "support/TempDir.h"
#include "unit/files/WriterTestSupport.h"

namespace {

using Names = std::vector<std::string>;

class AtomicFileWriterTarget : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.File(name); }

    void Link(const std::string& text, const std::string& name) const {
        std::filesystem::create_symlink(text, Path(name));
    }

    bool IsNode(const std::string& name, mode_t type) const {
        struct stat info {};
        // lstat looks at the link itself; stat would report the type of what it leads to.
        return ::lstat(Path(name).c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
    }

    TempDir dir_;
};

TEST_F(AtomicFileWriterTarget, WritesAFifoInPlaceThroughLinks) {
    // The writes can finish only while the reader is draining the FIFO.
    const std::string text(200000, 'f');  // more than a pipe holds
    FifoReader reader(Path("fifo"));
    Link("fifo", "link");
    Link("link", "link-to-link");
    for (const char* given : {"fifo", "link", "link-to-link"}) {
        EXPECT_EQ(Save(Path(given), text), 0) << given;
    }
    // Three paths lead to one FIFO, so the text arrives three times, in whole copies.
    EXPECT_EQ(reader.Text(), text + text + text);
    EXPECT_TRUE(IsNode("fifo", S_IFIFO));
    EXPECT_TRUE(IsNode("link", S_IFLNK));
    EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"fifo", "link", "link-to-link"}));
}

TEST_F(AtomicFileWriterTarget, WritesADeviceInPlace) {
    // Making a device node takes rights that an ordinary user lacks. The nodes stand in the test's
    // own folder, so a writer that replaced one would not touch the system's.
    if (!MakeDeviceLike(Path("null"), "/dev/null") || !MakeDeviceLike(Path("full"), "/dev/full")) {
        GTEST_SKIP() << "no device node can be made here";
    }
    Link("null", "null-link");
    const struct {
        // The full device refuses each write with ENOSPC, which shows that an error of a write in
        // place reaches the caller.
        const char* given;
        int error;
    } cases[] = {{"null", 0}, {"null-link", 0}, {"full", ENOSPC}};
    for (const auto& c : cases) {
        EXPECT_EQ(Save(Path(c.given), "text"), c.error) << c.given;
    }
    EXPECT_TRUE(IsNode("null", S_IFCHR));
    EXPECT_TRUE(IsNode("full", S_IFCHR));
    EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"full", "null", "null-link"}));
}

TEST_F(AtomicFileWriterTarget, ADanglingLinkGetsTheFileItNames) {
    std::filesystem::create_directory(Path("sub"));
    Link("sub/new.txt", "link");
    Link("link", "outer");
    ASSERT_EQ(Save(Path("outer"), "text"), 0);
    EXPECT_EQ(ReadFile(Path("sub/new.txt")), "text");
    EXPECT_TRUE(IsNode("link", S_IFLNK));
    EXPECT_TRUE(IsNode("outer", S_IFLNK));
    // The target is two links away, in another folder, and no staging file may stay behind there.
    EXPECT_EQ(FolderEntries(Path("sub")), (Names{"new.txt"}));
}

TEST_F(AtomicFileWriterTarget, AnOwnNameReplacesWhatIsPlantedThereAndWritesNothingThrough) {
    WriteFile(Path("victim"), "precious");
    ::chmod(Path("victim").c_str(), 0640);
    Link("victim", "to-file");
    Link("missing/new", "dangling");
    FifoReader unread(Path("fifo"));
    WriteFile(Path("plain"), "old");
    ::chmod(Path("plain").c_str(), 0600);
    // Four things already hold the name: a link to a file, a link to nothing, a FIFO and a regular
    // file. After the save each must be a regular file with the new text, while the victim behind
    // the first link keeps its own.
    for (const char* given : {"to-file", "dangling", "fifo", "plain"}) {
        EXPECT_EQ(Save(Path(given), "ours", AtomicFileWriter::Staging::Unnamed,
                       AtomicFileWriter::Links::Replace),
                  0)
            << given;
        EXPECT_TRUE(IsNode(given, S_IFREG)) << given;
        EXPECT_EQ(ReadFile(Path(given)), "ours") << given;
    }
    EXPECT_EQ(ReadFile(Path("victim")), "precious");
    EXPECT_FALSE(FileExists(Path("missing")));
    struct stat plain {};
    ASSERT_EQ(::stat(Path("plain").c_str(), &plain), 0);
    // The mask drops the file type and leaves the permission bits.
    EXPECT_EQ(plain.st_mode & 07777, 0600u) << "a replaced regular file keeps its mode";
    std::filesystem::create_directory(Path("folder"));
    // A folder is refused even in this mode, since a file cannot be renamed over it.
    EXPECT_EQ(Save(Path("folder"), "ours", AtomicFileWriter::Staging::Unnamed,
                   AtomicFileWriter::Links::Replace),
              EISDIR);
}

TEST_F(AtomicFileWriterTarget, FailuresKeepTheSystemsReasonAndMakeNothing) {
    Link("loop", "loop");
    std::filesystem::create_directory(Path("folder"));
    WriteFile(Path("plain.txt"), "old");
    const struct {
        const char* given;
        int error;
    } cases[] = {
        {"loop", ELOOP},
        {"folder", EISDIR},
        {"missing/new.txt", ENOENT},
        {"plain.txt/new.txt", ENOTDIR},
    };
    for (const auto& c : cases) {
        AtomicFileWriter writer(Path(c.given));
        // Cleared first, so that an error left by an earlier call cannot pass for this one.
        errno = 0;
        EXPECT_FALSE(writer.Open()) << c.given;
        EXPECT_EQ(errno, c.error) << c.given;
        // Writing and committing after a failed Open is allowed and does nothing; Commit fails and
        // Error still gives the reason Open had.
        writer.Write("text");
        EXPECT_FALSE(writer.Commit()) << c.given;
        EXPECT_EQ(writer.Error(), c.error) << c.given << ": the first reason is kept";
    }
    EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"folder", "loop", "plain.txt"}));
    EXPECT_EQ(ReadFile(Path("plain.txt")), "old");
}

TEST_F(AtomicFileWriterTarget, ReplacesAFileWithTheLongestName) {
    // 255 bytes is the usual limit for one name on Linux, so a staging name made by adding to this
    // one would be refused.
    const std::string name(255, 'n');
    for (const auto staging :
         {AtomicFileWriter::Staging::Unnamed, AtomicFileWriter::Staging::Named}) {
        EXPECT_EQ(Save(Path(name), "first", staging), 0);
        EXPECT_EQ(Save(Path(name), "second", staging), 0);
        EXPECT_EQ(ReadFile(Path(name)), "second");
        EXPECT_EQ(FolderEntries(dir_.Path()), Names{name});
        // Removed so that the next staging also starts by creating the file, and then replaces it.
        std::filesystem::remove(Path(name));
    }
}

TEST_F(AtomicFileWriterTarget, WritesInPlaceAnOpenFileNoLinkLeadsTo) {
    WriteFile(Path("gone.txt"), "old content");
    // Opened for reading only, so the new text cannot come through this descriptor; the writer has
    // to open the path itself.
    const UniqueFd file(::open(Path("gone.txt").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.IsValid());
    ASSERT_EQ(::unlink(Path("gone.txt").c_str()), 0);
    // The file has lost its name but lives on while the descriptor is open, and this path still
    // opens it. There is no name to rename a new file over, so it must be written in place.
    const std::string path = "/proc/self/fd/" + std::to_string(file.Get());
    if (!FileExists(path)) {
        GTEST_SKIP() << "no /proc here";
    }
    ASSERT_EQ(Save(path, "new"), 0);
    char text[32];
    const ssize_t got = ::pread(file.Get(), text, sizeof text, 0);
    ASSERT_GE(got, 0);
    // Without the cut, "new" written over "old content" would read "new content".
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(got)), "new") << "cut to the new text";
    EXPECT_EQ(FolderEntries(dir_.Path()), Names{});
}

TEST_F(AtomicFileWriterTarget, WritesThroughADescriptorThisProcessHasOpen) {
    WriteFile(Path("log"), "before\n");
    struct stat was {};
    ASSERT_EQ(::stat(Path("log").c_str(), &was), 0);
    // As the shell opens a file for "cmd >> log".
    const UniqueFd log(::open(Path("log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(log.IsValid());
    const std::string fd = std::to_string(log.Get());
    if (!FileExists("/proc/self/fd/" + fd)) {
        GTEST_SKIP() << "no /proc here";
    }
    Link("/proc/self/fd/" + fd, "stdout-like");
    // Each save writes the path it was given, so the file shows which save wrote which line and in
    // what order.
    for (const std::string& path : {"/proc/self/fd/" + fd, "/dev/fd/" + fd, Path("stdout-like")}) {
        EXPECT_EQ(Save(path, path + "\n"), 0) << path;
    }
    // The first line survives because the descriptor was opened with O_APPEND; a save that cut the
    // file would lose it.
    EXPECT_EQ(ReadFile(Path("log")),
              "before\n/proc/self/fd/" + fd + "\n/dev/fd/" + fd + "\n" + Path("stdout-like") + "\n")
        << "appended, as the descriptor says";
    struct stat now {};
    ASSERT_EQ(::stat(Path("log").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "the same file, not a new one renamed over it";
    EXPECT_EQ(FolderEntries(dir_.Path()), (Names{"log", "stdout-like"}));
}

// The folder holding a replaced file is flushed once the new name is in it.
struct FolderFlushes {
    // Static because the hook is a plain function without an object; it outlives a test, so the
    // test clears it first.
    static inline std::vector<std::string> seen;
    // Stands in for the folder flush and notes what data.txt holds at that moment, opened relative
    // to the folder being flushed. "new" means the rename came first and "old" that the flush was
    // too early; a file that cannot be read gives an empty text. Returning 0 reports success.
    static int Record(int folder) {
        const UniqueFd listing(::openat(folder, "data.txt", O_RDONLY | O_CLOEXEC));
        char text[16] = {};
        const ssize_t got = listing.IsValid() ? ::read(listing.Get(), text, sizeof text) : -1;
        seen.emplace_back(text, got > 0 ? static_cast<std::size_t>(got) : 0);
        return 0;
    }
};

TEST_F(AtomicFileWriterTarget, FlushesTheFolderAfterTheRename) {
    WriteFile(Path("data.txt"), "old");
    FolderFlushes::seen.clear();
    const FolderSyncCall previous = ReplaceFolderSync(FolderFlushes::Record);
    const int saved = Save(Path("data.txt"), "new");
    const int direct = Save("/dev/null", "text");
    // Put back before the checks, as the hook would otherwise stay in place for later tests.
    ReplaceFolderSync(previous);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(direct, 0);
    EXPECT_EQ(FolderFlushes::seen, std::vector<std::string>{"new"})
        << "one flush, of the folder that holds the new file, and none for a device";
}

}  // namespace
