/*
 * Runs a directory walker over folders made for the tests and checks which names match a pattern,
 * which entries carry the folder flag and how one entry is laid out as a text line. A walk starts
 * with SetPattern; after a successful Next, Current and FormatEntryLine describe the entry
 * reached.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <filesystem>
#include <map>
#include <string>

#include "files/DirectoryWalker.h"
#include "support/TempDir.h"

namespace {

// Gathers a whole walk by name, so the tests do not depend on the order in which the file system
// yields entries.
std::map<std::string, std::uint32_t> Walk(const std::string& pattern) {
    std::map<std::string, std::uint32_t> entries;
    CDirectoryWalker walker;
    walker.SetPattern(pattern);
    while (walker.Next()) {
        entries[walker.Current().name] = walker.Current().attributes;
    }
    return entries;
}

TEST(DirectoryWalker, ListsEveryEntryWithFolderFlags) {
    TempDir dir;
    WriteFile(dir.File("a.txt"), "a");
    WriteFile(dir.File("noext"), "b");
    WriteFile(dir.File(".dotfile"), "c");
    std::filesystem::create_directory(dir.File("sub"));
    const auto entries = Walk(dir.Path() + "/*.*");
    // Three files, one folder, and . and .. make six. "noext" is among them, so *.* also matches a
    // name without a dot.
    ASSERT_EQ(entries.size(), 6u);
    for (const char* folder : {".", "..", "sub"}) {
        EXPECT_TRUE(entries.at(folder) & kFileAttributeDirectory) << folder;
    }
    for (const char* file : {"a.txt", "noext", ".dotfile"}) {
        EXPECT_FALSE(entries.at(file) & kFileAttributeDirectory) << file;
    }
    EXPECT_EQ(Walk(dir.Path() + "/*.TXT").size(), 1u) << "names match ignoring case";
}

TEST(DirectoryWalker, EmptyAndMissingFolders) {
    TempDir dir;
    EXPECT_EQ(Walk(dir.Path() + "/*.*").size(), 2u) << "only . and ..";
    EXPECT_TRUE(Walk(dir.File("missing") + "/*.*").empty());
}

TEST(DirectoryWalker, ListingLine) {
    TempDir dir;
    WriteFile(dir.File("tool.exe"), std::string(1234, 'x'));
    ::chmod(dir.File("tool.exe").c_str(), 0444);
    const utimbuf times{1578020645, 1578020645};  // 2020-01-03 03:04:05 UTC
    ::utime(dir.File("tool.exe").c_str(), &times);

    const char* previousTz = ::getenv("TZ");
    // Copied, because the text getenv points to may change with the setenv below.
    const std::string savedTz = previousTz ? previousTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    CDirectoryWalker walker;
    walker.SetPattern(dir.Path() + "/tool.*");
    ASSERT_TRUE(walker.Next());
    const std::string line = walker.FormatEntryLine();
    CDirectoryWalker prefixed;
    prefixed.SetPrefix(dir.Path() + "/");
    prefixed.SetPattern("tool.*");
    ASSERT_TRUE(prefixed.Next());
    const std::string prefixedLine = prefixed.FormatEntryLine();
    // An unset TZ differs from an empty one, so it is put back with unsetenv.
    if (previousTz) {
        ::setenv("TZ", savedTz.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    // The size is right-aligned in twelve columns: eight blanks and 1234.
    EXPECT_EQ(line, "        1234  2020-01-03  03:04:05  A......R......  tool.exe\n");
    EXPECT_EQ(prefixedLine,
              "        1234  2020-01-03  03:04:05  A......R......  " + dir.Path() + "/tool.exe\n");
    EXPECT_FALSE(walker.Next());
}

}  // namespace
