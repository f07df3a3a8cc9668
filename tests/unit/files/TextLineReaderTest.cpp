/*
 * Feeds files to TextLineReader and checks the pieces it hands out: CR LF becomes LF, a lone CR
 * stays, and a line too long for one piece is split. The hard cases put a CR last in a 65536-byte
 * read, where only the next read tells which of the two it is.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/TextLineReader.h"
#include "files/UniqueFd.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> Pieces(const std::string& content) {
    TempDir dir;
    WriteFile(dir.File("text"), content);
    const UniqueFd fd = OpenRegularFileForReading(dir.File("text").c_str());
    TextLineReader reader(fd.Get());
    std::vector<std::string> pieces;
    std::string piece;
    while (reader.Next(piece)) {
        pieces.push_back(piece);
    }
    return pieces;
}

TEST(TextLineReader, CrLfBecomesLfAcrossTheReadBuffer) {
    const std::string first(65535, 'a');  // the CR is the last byte of the first read
    const auto pieces = Pieces(first + "\r\nb\rc\r\n");
    // The long line is itself split, so the checks count from the back: the last piece but one
    // ends it.
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[pieces.size() - 2].back(), '\n');
    EXPECT_EQ(pieces[pieces.size() - 2].find('\r'), std::string::npos);
    EXPECT_EQ(pieces.back(), "b\rc\n") << "a lone CR stays";
}

TEST(TextLineReader, ALoneCrAtTheEndOfAReadStaysItself) {
    // The next read fills the buffer whole, its last byte an LF.
    const std::string content =
        std::string(65535, 'a') + "\r" + "b" + std::string(65534, 'c') + "\n";
    std::string joined;
    for (const std::string& piece : Pieces(content)) {
        joined += piece;
    }
    EXPECT_EQ(joined, content);
}

TEST(TextLineReader, PiecesOf8191Characters) {
    // 8190 characters and the LF fill one piece of 8191. With 8191 characters the piece is already
    // full, so the LF follows alone.
    EXPECT_EQ(Pieces(std::string(8190, 'x') + "\r\n"),
              (std::vector<std::string>{std::string(8190, 'x') + "\n"}));
    EXPECT_EQ(Pieces(std::string(8191, 'x') + "\r\ny"),
              (std::vector<std::string>{std::string(8191, 'x'), "\n", "y"}));
    EXPECT_TRUE(Pieces("").empty());
}

}  // namespace
