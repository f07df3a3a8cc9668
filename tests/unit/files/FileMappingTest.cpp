/*
 * Opens regular files, empty files, FIFOs, folders and missing paths through FileMapping and
 * CMappedFile, and checks the outcome, the bytes and the state left behind. After Open answers
 * Mapped, Bytes and Size describe the file, and reads that may meet a shrunk file go through Read.
 * Given a ReadBuffer, Open puts small files into memory the caller keeps between opens, and maps a
 * file past kReadLimit.
 */
#include "files/FileMapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/HugePageMemory.h"
#include "files/MappedFile.h"
#include "files/UniqueFd.h"
#include "support/TempDir.h"

namespace {

TEST(FileMapping, AnEmptyFileMapsToNoBytesWhileCMappedFileRefusesIt) {
    TempDir dir;
    WriteFile(dir.File("empty"), "");
    FileMapping mapping;
    // mmap refuses a length of zero, yet an empty file is a valid result here: Mapped, with no
    // bytes. CMappedFile treats the same file as a failure.
    ASSERT_EQ(mapping.Open(dir.File("empty")), FileMapping::Outcome::Mapped);
    EXPECT_TRUE(mapping.Bytes().empty());
    EXPECT_EQ(mapping.Size(), 0u);
    bool read = false;
    // Read must run its callable even when there is nothing mapped to guard, and true means it ran
    // to the end.
    EXPECT_TRUE(FileMapping::Read([&] { read = true; }));
    EXPECT_TRUE(read);

    CMappedFile file;
    EXPECT_FALSE(file.Open(dir.File("empty")));
    EXPECT_EQ(file.GetData(), nullptr);
}

TEST(FileMapping, TellsFifosAndFoldersFromFilesThatCannotBeRead) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    FileMapping mapping;
    // No writer ever opens the FIFO: the open must not wait for one.
    EXPECT_EQ(mapping.Open(dir.File("pipe")), FileMapping::Outcome::NotRegular);
    EXPECT_FALSE(mapping.IsOpen());
    // The same object is used again after a refusal, so a failed Open must leave it ready for the
    // next.
    EXPECT_EQ(mapping.Open(dir.Path()), FileMapping::Outcome::NotRegular);
    EXPECT_EQ(mapping.Open(dir.File("missing")), FileMapping::Outcome::Failed);
    EXPECT_EQ(mapping.Error(), ENOENT);
    EXPECT_FALSE(mapping.IsOpen());

    CMappedFile file;
    EXPECT_FALSE(file.Open(dir.File("pipe")));
    EXPECT_FALSE(file.Open(dir.Path()));
    EXPECT_FALSE(file.Open(dir.File("missing")));
}

TEST(FileMapping, AFileShrunkUnderTheMappingEndsTheReadNotTheProcess) {
    TempDir dir;
    const std::string sample = dir.File("sample");
    WriteFile(sample, std::string(3 * 4096, 'x'));
    FileMapping mapping;
    ASSERT_EQ(mapping.Open(sample), FileMapping::Outcome::Mapped);
    ASSERT_EQ(mapping.Size(), 3u * 4096);
    const UniqueFd writer(::open(sample.c_str(), O_WRONLY | O_CLOEXEC));
    // The mapping still spans 12288 bytes, but only the page holding the first 100 is backed by
    // the file now.
    ASSERT_EQ(::ftruncate(writer.Get(), 100), 0);

    const auto* bytes = reinterpret_cast<const volatile char*>(mapping.Bytes().data());
    char seen = 0;
    EXPECT_TRUE(FileMapping::Read([&] { seen = bytes[50]; }));
    EXPECT_EQ(seen, 'x');
    // The loop gets through the first page, whose bytes past 100 read as zeros, and faults at
    // offset 4096; Read then gives up the rest of the loop.
    EXPECT_FALSE(FileMapping::Read([&] {
        for (std::size_t i = 0; i < mapping.Size(); ++i) {
            seen = bytes[i];
        }
    }));
    EXPECT_TRUE(mapping.Close());
}

TEST(FileMapping, MapsWholeFilesAndReopensCleanly) {
    TempDir dir;
    WriteFile(dir.File("data"), "MZ\x90");
    WriteFile(dir.File("other"), "abcdef");
    CMappedFile file;
    ASSERT_TRUE(file.Open(dir.File("data")));
    EXPECT_EQ(file.GetSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), 3), "MZ\x90");
    // There is no Close between the two: Open itself must let go of the first file.
    ASSERT_TRUE(file.Open(dir.File("other")));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()), "abcdef");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetSize(), 0u);
    // Closing with nothing open counts as success.
    EXPECT_TRUE(file.Close());
}

TEST(FileMapping, GivenABufferReadsSmallFilesIntoItAndMapsLargeOnes) {
    TempDir dir;
    // 5003 bytes, so the content runs past one 4096-byte page. It is opened first, which leaves
    // the buffer large enough for the short file.
    WriteFile(dir.File("long"), std::string(5000, 'L') + "end");
    WriteFile(dir.File("short"), "MZ\x90");
    WriteFile(dir.File("empty"), "");
    // Sparse: past the read limit without writing its bytes.
    const std::string large = dir.File("large");
    {
        const UniqueFd fd(::open(large.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(FileMapping::kReadLimit + 1)), 0);
        // The one byte written is the last, at offset kReadLimit, so a 'Z' at the back shows that
        // the view reaches the end of the file.
        ASSERT_EQ(::pwrite(fd.Get(), "Z", 1, static_cast<off_t>(FileMapping::kReadLimit)), 1);
    }
    ReadBuffer buffer;
    FileMapping file;
    ASSERT_EQ(file.Open(dir.File("long"), &buffer), FileMapping::Outcome::Mapped);
    const std::uint8_t* held = file.Bytes().data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held), file.Size()),
              std::string(5000, 'L') + "end");
    // A shorter file serves from the same memory, a longer one from a mapping.
    ASSERT_EQ(file.Open(dir.File("short"), &buffer), FileMapping::Outcome::Mapped);
    EXPECT_EQ(file.Bytes().data(), held);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held), file.Size()), "MZ\x90");
    ASSERT_EQ(file.Open(dir.File("empty"), &buffer), FileMapping::Outcome::Mapped);
    EXPECT_TRUE(file.Bytes().empty());
    ASSERT_EQ(file.Open(large, &buffer), FileMapping::Outcome::Mapped);
    EXPECT_NE(file.Bytes().data(), held);
    EXPECT_EQ(file.Bytes().back(), 'Z');
    EXPECT_EQ(file.Open(dir.Path(), &buffer), FileMapping::Outcome::NotRegular);
    EXPECT_EQ(file.Open(dir.File("missing"), &buffer), FileMapping::Outcome::Failed);
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_TRUE(file.Close());
}

// The buffer is larger than the file it holds; a read past the file's end
// must still be caught where the tests run under AddressSanitizer.
TEST(ReadBuffer, BytesPastThoseAskedForAreOffLimits) {
#ifndef RUVO_ADDRESS_SANITIZER
    GTEST_SKIP() << "only AddressSanitizer sees the bytes' limits";
#else
    ReadBuffer buffer;
    std::uint8_t* bytes = buffer.Reserve(5000);
    bytes[4999] = 1;
    // EXPECT_DEATH runs the read in a child process, so the test itself goes on. Offset 5000 is
    // the first byte past those asked for.
    EXPECT_DEATH(static_cast<void>(*static_cast<volatile std::uint8_t*>(bytes + 5000)),
                 "use-after-poison");
    // Asked for more within the same memory, the bytes are there again; less, they go.
    bytes = buffer.Reserve(6000);
    bytes[5999] = 2;
    EXPECT_EQ(bytes[5999], 2);
    // Byte 10 was usable under the request for 6000; the smaller one must close it off again.
    bytes = buffer.Reserve(10);
    EXPECT_DEATH(static_cast<void>(*static_cast<volatile std::uint8_t*>(bytes + 10)),
                 "use-after-poison");
#endif
}

}  // namespace
