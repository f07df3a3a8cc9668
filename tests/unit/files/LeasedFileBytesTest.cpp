#include "files/LeasedFileBytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "files/UniqueFd.h"
#include "support/LeaseProbe.h"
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

LeasedFileBytes* Lease(const std::string& path) {
    const UniqueFd fd = OpenRegularFileForReading(path.c_str());
    return LeasedFileBytes::Open(fd.Get());
}

// Another process running `command` in the folder; the system would let it
// in after its lease-break time (45 s by default) whatever this process did.
std::function<void(const std::string&)> Elsewhere(std::string command) {
    return [command](const std::string& folder) {
        const ProcessResult writer = RunProcess("/bin/sh", {"-c", command}, folder, 30);
        EXPECT_EQ(writer.status, 0) << command << ": " << writer.err;
    };
}

// Whether a writer could open the file now, where a lease would turn it away.
bool OpenToWriters(const std::string& path) {
    const UniqueFd writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return writer.IsValid();
}

}  // namespace

TEST(LeasedFileBytes, AFileChangedElsewhereKeepsTheBytesAsTheyWereLeased) {
    TempDir dir;
    if (!LeasesExpected(dir.Path())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    const struct {
        const char* change;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"emptied by truncate(2)", Elsewhere("perl -e 'truncate($ARGV[0], 0) or die' leased.txt")},
        {"rewritten whole", Elsewhere("printf other > leased.txt")},
        {"written over in place",
         Elsewhere("printf XXXX | dd of=leased.txt conv=notrunc status=none")},
        {"grown at its end", Elsewhere("printf more >> leased.txt")},
        // As a save in place in this process would: the thread that opens
        // waits, and the signal may come to it.
        {"rewritten by this process",
         [](const std::string& folder) {
             const UniqueFd writer(
                 ::open((folder + "/leased.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
             ASSERT_TRUE(writer.IsValid());
             ASSERT_EQ(::write(writer.Get(), "mine", 4), 4);
         }},
    };
    const std::string path = dir.File("leased.txt");
    const std::string content = LeasedContent();
    for (const auto& c : cases) {
        WriteFile(path, content);
        LeasedFileBytes* bytes = Lease(path);
        ASSERT_NE(bytes, nullptr) << c.change;
        const std::size_t mapped = LeasedFileBytes::MappedBytes();
        EXPECT_GE(mapped, content.size());
        c.make(dir.Path());
        EXPECT_NE(ReadFile(path), content) << c.change << ": the file changed";
        EXPECT_TRUE(bytes->Bytes() == content) << c.change;
        EXPECT_TRUE(OpenToWriters(path)) << c.change << ": the lease ended";
        bytes->Release();
        EXPECT_LT(LeasedFileBytes::MappedBytes(), mapped) << c.change << ": let go";
    }
}

TEST(LeasedFileBytes, NoLeaseIsLeftOnceTheBytesAreLetGoOrCannotBeHad) {
    TempDir dir;
    if (!LeasesExpected(dir.Path())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    const std::string path = dir.File("open.txt");
    WriteFile(path, LeasedContent());
    const std::size_t before = LeasedFileBytes::MappedBytes();
    // The reader's own descriptor stays open throughout, as a caller's may.
    const UniqueFd reader = OpenRegularFileForReading(path.c_str());
    LeasedFileBytes* bytes = LeasedFileBytes::Open(reader.Get());
    ASSERT_NE(bytes, nullptr);
    bytes->Hold(2);
    bytes->Release();
    bytes->Release();
    EXPECT_GT(LeasedFileBytes::MappedBytes(), before) << "one hold is left";
    bytes->Release();
    EXPECT_EQ(LeasedFileBytes::MappedBytes(), before);
    EXPECT_TRUE(OpenToWriters(path)) << "the last hold ends the lease";

    WriteFile(dir.File("empty.txt"), "");
    const UniqueFd empty = OpenRegularFileForReading(dir.File("empty.txt").c_str());
    EXPECT_EQ(LeasedFileBytes::Open(empty.Get()), nullptr) << "nothing to map";
    EXPECT_TRUE(OpenToWriters(dir.File("empty.txt"))) << "no lease is kept for it";

    const UniqueFd writer(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer.IsValid());
    EXPECT_EQ(LeasedFileBytes::Open(reader.Get()), nullptr) << "it could change under the bytes";
}
