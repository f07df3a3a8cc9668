#include "files/BufferedFileWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/TempDir.h"

namespace {

// Blocks of a few megabytes, so that several go out while writing behind.
std::string ManyBlocks() {
    std::string text;
    // Goes on to just past 5 MiB. The numbered lines differ, so a block lost, doubled or out of
    // place changes the text.
    for (int i = 0; text.size() < (std::size_t{5} << 20); ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

TEST(BufferedFileWriter, WritingBehindAFileGivesItEveryByte) {
    TempDir dir;
    const std::string text = ManyBlocks();
    BufferedFileWriter out;
    out.Attach(::open(dir.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    out.WriteBehind();
    for (std::size_t at = 0; at < text.size(); at += 1000) {
        out.Write(std::string_view(text).substr(at, 1000));
    }
    ASSERT_TRUE(out.Sync());
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadFile(dir.File("out.txt")), text);
}

// Small texts gather in the buffer and large ones go straight to the file,
// after what was buffered before them: the sizes about the quarter block
// where the one way gives way to the other, in turn.
TEST(BufferedFileWriter, LargeTextsFollowTheBufferedOnesInOrder) {
    TempDir dir;
    const std::size_t sizes[] = {1000, (1u << 18) - 1, 1u << 18, 3u << 20, 7};
    std::string text;
    BufferedFileWriter out;
    out.Attach(::open(dir.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    out.WriteBehind();
    for (int round = 0; round < 3; ++round) {
        for (const std::size_t size : sizes) {
            const std::string piece(size, static_cast<char>('a' + text.size() % 26));
            out.Write(piece);
            text += piece;
        }
    }
    ASSERT_TRUE(out.Sync());
    ASSERT_TRUE(out.Close());
    EXPECT_TRUE(ReadFile(dir.File("out.txt")) == text);
}

// A pipe cannot be written behind; that is no failure of the writing.
TEST(BufferedFileWriter, WritingBehindWhatCannotTakeItIsNoFailure) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::string text = ManyBlocks();
    std::string read;
    // The pipe holds far less than the text, so without a reader at work the write below would
    // block for good.
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
            read.append(buffer, static_cast<std::size_t>(got));
        }
    });
    BufferedFileWriter out;
    out.Attach(ends[1]);
    out.WriteBehind();
    out.Write(text);
    // Close also closes the attached descriptor, which gives the reader its end of file; otherwise
    // the join would never return.
    EXPECT_TRUE(out.Close());
    reader.join();
    ::close(ends[0]);
    // Compared only after the join, as the thread appends to this string until then.
    EXPECT_EQ(read, text);
}

}  // namespace
