#include "files/LeasedFileBytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace {

// Over a huge page and not a whole number of pages, so that the mapping's
// last page ends past the file.
std::string LeasedContent() {
    std::string content;
    for (int i = 0; content.size() < (3u << 20) + 123; ++i) {
        content += "[Record " + std::to_string(i) + "]\r\nsignature = 60 E8\r\nep_only = true\r\n";
    }
    return content;
}

// The file's bytes leased and held once, or null where this file system has no leases.
LeasedFileBytes* Lease(const std::string& path) {
    const UniqueFd fd = OpenRegularFileForReading(path.c_str());
    return LeasedFileBytes::Open(fd.Get());
}

}  // namespace

TEST(LeasedFileBytes, AFileChangedByAnotherProcessKeepsTheBytesAsTheyWereLeased) {
    const struct {
        const char* change;
        const char* command;
    } cases[] = {
        {"emptied by truncate(2)", "perl -e 'truncate($ARGV[0], 0) or die' leased.txt"},
        {"rewritten whole", "printf other > leased.txt"},
        {"written over in place", "printf XXXX | dd of=leased.txt conv=notrunc status=none"},
        {"grown at its end", "printf more >> leased.txt"},
    };
    TempDir dir;
    const std::string path = dir.File("leased.txt");
    const std::string content = LeasedContent();
    for (const auto& c : cases) {
        WriteFile(path, content);
        LeasedFileBytes* bytes = Lease(path);
        if (bytes == nullptr) {
            GTEST_SKIP() << "this file system grants no leases";
        }
        const std::size_t mapped = LeasedFileBytes::MappedBytes();
        EXPECT_GE(mapped, content.size());
        // The system would let the writer in after its lease-break time
        // (45 s by default) whatever this process did.
        const ProcessResult writer = RunProcess("/bin/sh", {"-c", c.command}, dir.Path(), 30);
        EXPECT_EQ(writer.status, 0) << c.change << ": " << writer.err;
        EXPECT_NE(ReadFile(path), content) << c.change << ": the file changed";
        EXPECT_TRUE(bytes->Bytes() == content) << c.change;
        bytes->Release();
        EXPECT_LT(LeasedFileBytes::MappedBytes(), mapped) << c.change << ": let go";
    }
}

TEST(LeasedFileBytes, AFileOpenForWritingIsNotLeasedAndTheLastHoldUnmapsIt) {
    TempDir dir;
    const std::string path = dir.File("open.txt");
    WriteFile(path, LeasedContent());
    const std::size_t before = LeasedFileBytes::MappedBytes();
    LeasedFileBytes* bytes = Lease(path);
    if (bytes == nullptr) {
        GTEST_SKIP() << "this file system grants no leases";
    }
    bytes->Hold(2);
    bytes->Release();
    bytes->Release();
    EXPECT_GT(LeasedFileBytes::MappedBytes(), before) << "one hold is left";
    bytes->Release();
    EXPECT_EQ(LeasedFileBytes::MappedBytes(), before);

    const UniqueFd writer(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer.IsValid());
    EXPECT_EQ(Lease(path), nullptr) << "it could change under the bytes";
    const UniqueFd empty(
        ::open(dir.File("empty.txt").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0600));
    EXPECT_EQ(LeasedFileBytes::Open(empty.Get()), nullptr) << "nothing to map";
}
