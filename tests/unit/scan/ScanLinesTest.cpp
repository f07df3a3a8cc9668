/*
 * Checks the text lines that carry scan results from one run to a later reader. Lines for matches,
 * unread files and summaries are written, parsed back and compared, and malformed ones must be
 * refused. ReadScanLines then joins such lines with a list of targets and an index to rebuild one
 * scan per target.
 */
#include "scan/ScanLines.h"

#include "scan/JsonText.h"
#include "store/OwningStore.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ScanLinesTest, LinesReadBackAsTheyWereWritten) {
    SignatureRecord record;
    record.number = 42;
    record.SetTexts("[Caf\xE9 \"1\"]", "60 E8", "");
    // The quotes, backslash, newline and a byte that is not valid UTF-8 must be escaped for the
    // path to survive as one line of JSON.
    const std::string path = "/samples/a \"b\"\\c\n\xFF.exe";
    const std::optional<ScanLine> match = ParseScanLine(ScanMatchLine(path, record));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->number, 42);
    // The parsed path keeps its JSON form, so it is compared with the encoded path and not the raw
    // one.
    EXPECT_EQ(match->path, JsonFromBytes(path));

    FileScan missing{path, {}, ENOENT, false};
    const std::optional<ScanLine> unread = ParseScanLine(ScanUnreadLine(missing));
    ASSERT_TRUE(unread);
    EXPECT_FALSE(unread->number);
    EXPECT_EQ(unread->error, ENOENT);
    EXPECT_FALSE(unread->notRegular);
    // A well-formed line without a newline at its end is accepted; the refused lines below are
    // variations on it.
    EXPECT_TRUE(ParseScanLine("{\"path\": \"/a\", \"number\": 1, \"title\": \"[A]\"}"));
    FileScan fifo{path, {}, 0, true};
    const std::optional<ScanLine> notRegular = ParseScanLine(ScanUnreadLine(fifo));
    ASSERT_TRUE(notRegular);
    EXPECT_TRUE(notRegular->notRegular);
}

// Among these, 99999999999 does not fit a 32-bit int, a backslash before the closing quote leaves
// the path open, and the last two mix keys of match and unread lines.
TEST(ScanLinesTest, OtherLinesAreRefused) {
    for (const char* line :
         {"", "{}", "{\"path\": \"/a\"}", "{\"path\": \"/a, \"number\": 1}",
          "{\"path\": /a, \"number\": 1}", "{\"path\": \"/a\", \"number\": x}",
          "{\"path\": \"/a\", \"number\": 99999999999}", "{\"path\": \"/a\", \"number\": 1",
          "{\"path\": \"/a\", \"errno\": -2}", "{\"path\": \"/a\\\", \"number\": 1}",
          "{\"path\": \"/a\", \"number\": 1junk, \"title\": \"[A]\"}",
          "{\"path\": \"/a\", \"number\": 1, \"title\": \"[A]\"} {}",
          "{\"path\": \"/a\", \"number\": 1, \"error\": \"x\"}",
          "{\"path\": \"/a\", \"errno\": 2, \"title\": \"x\"}"}) {
        EXPECT_FALSE(ParseScanLine(line)) << line;
    }
}

TEST(ScanLinesTest, TheSummaryLineReadsBackAndNothingLikeIt) {
    // The fourth count is above the largest signed 64-bit value but fits an unsigned one. The
    // twenty nines refused below fit neither.
    const ScanSummary summary{3, 2, 1, 9999999999999999999u, 0};
    const std::string line = ScanSummaryLine(summary);
    // The exact text is pinned too, since a writer and a parser could agree on a changed format.
    EXPECT_EQ(ScanSummaryLine({12, 5, 1, 300, 2}),
              "{\"summary\": {\"files\": 12, \"matches\": 5, \"not_read\": 1, "
              "\"records_loaded\": 300, \"rejected\": 2}}\n");
    EXPECT_EQ(ParseScanSummaryLine(line), summary);
    EXPECT_FALSE(ParseScanLine(line)) << "not a line about a file";
    for (const char* other :
         {"{\"summary\": {}}", "{\"summary\": {\"files\": 1}}",
          "{\"summary\": {\"files\": 01, \"matches\": 0, \"not_read\": 0, "
          "\"records_loaded\": 0, \"rejected\": 0}}",
          "{\"summary\": {\"files\": -1, \"matches\": 0, \"not_read\": 0, "
          "\"records_loaded\": 0, \"rejected\": 0}}",
          "{\"summary\": {\"files\": 99999999999999999999, \"matches\": 0, \"not_read\": 0, "
          "\"records_loaded\": 0, \"rejected\": 0}}",
          "{\"summary\": {\"files\": 1, \"matches\": 0, \"not_read\": 0, "
          "\"records_loaded\": 0, \"rejected\": 0}} x"}) {
        EXPECT_FALSE(ParseScanSummaryLine(other)) << other;
    }
}

TEST(ScanLinesTest, SummaryLinesOfScansPutTogetherAreNoFiles) {
    OwningStore store;
    auto* record = new SignatureRecord;
    record->number = 4;
    record->SetTexts("[A]", "60", "");
    store.Add(record);
    const SignatureIndex index(store);
    const std::string lines = ScanMatchLine("a.exe", *record) + ScanSummaryLine({1, 1, 0, 1, 0}) +
                              ScanSummaryLine({1, 0, 0, 1, 0});
    const ScansFromLines read = ReadScanLines({{"a.exe", 0}, {"b.exe", 0}}, index, lines);
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.scans.size(), 2u);
    // This is the record's place in the index, not its number, 4. b.exe has no line of its own and
    // still gets a scan, with no records.
    EXPECT_EQ(read.scans[0].records, std::vector<int>{0});
    EXPECT_TRUE(read.scans[1].records.empty());
}

}  // namespace
