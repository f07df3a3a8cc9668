#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "files/TextLineReader.h"
#include "files/UniqueFd.h"
#include "support/TempDir.h"

namespace {

using Lines = std::vector<std::pair<std::string, bool>>;

// What text-mode fgets into a buffer of maxLine bytes and an LF gives, line
// by line, less the line breaks: a CR LF ends a line as an LF does, and the
// rest of a line too long for the buffer is passed over.
Lines Expected(std::string_view bytes, std::size_t maxLine) {
    Lines lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t lf = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, lf == std::string_view::npos ? lf : lf - at);
        at = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(std::string(line.substr(0, maxLine)), line.size() > maxLine);
    }
    return lines;
}

Lines Read(TextLineReader& reader) {
    Lines lines;
    std::string_view line;
    bool cut = false;
    while (reader.NextLine(line, cut)) {
        lines.emplace_back(std::string(line), cut);
    }
    return lines;
}

// Lines of every length around the limit, CRs and LFs across every read's
// end: the reader over a file, over pieces of it by offset and over bytes
// in memory gives what fgets gives.
TEST(TextLineReader, GivesTheLinesFgetsGivesAcrossReadsAndLimits) {
    std::mt19937 random(11);
    TempDir dir;
    for (const std::size_t maxLine : {1u, 7u, 300u, 65536u}) {
        std::string bytes;
        while (bytes.size() < 900000) {
            // A quarter of the lines within two bytes of the limit.
            const std::size_t nearLimit = maxLine + random() % 5;
            const std::size_t length = random() % 4 != 0 ? random() % (2 * maxLine + 3)
                                       : nearLimit >= 2  ? nearLimit - 2
                                                         : 0;
            for (std::size_t i = 0; i < length; ++i) {
                bytes.push_back("ab\r \0"[random() % 5]);
            }
            bytes += random() % 2 == 0 ? "\r\n" : "\n";
        }
        bytes.resize(bytes.size() - random() % 3);
        WriteFile(dir.File("text"), bytes);
        const UniqueFd fd = OpenRegularFileForReading(dir.File("text").c_str());
        const Lines expected = Expected(bytes, maxLine);

        TextLineReader whole(fd.Get(), maxLine);
        EXPECT_EQ(Read(whole), expected) << maxLine;
        TextLineReader inMemory(bytes, maxLine);
        EXPECT_EQ(Read(inMemory), expected) << maxLine;

        const std::size_t split = bytes.find('\n', bytes.size() / 2) + 1;
        TextLineReader first(fd.Get(), 0, split, maxLine);
        TextLineReader second(fd.Get(), split, std::nullopt, maxLine);
        Lines pieces = Read(first);
        const Lines rest = Read(second);
        pieces.insert(pieces.end(), rest.begin(), rest.end());
        EXPECT_EQ(pieces, expected) << maxLine;
    }
}

TEST(TextLineReader, ALastLineWithoutLfKeepsItsCr) {
    TextLineReader reader(std::string_view("a\r\nb\r"));
    EXPECT_EQ(Read(reader), (Lines{{"a", false}, {"b\r", false}}));
    TextLineReader empty(std::string_view(""));
    EXPECT_TRUE(Read(empty).empty());
}

}  // namespace
