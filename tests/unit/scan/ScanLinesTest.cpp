#include "scan/ScanLines.h"

#include "scan/JsonText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ScanLinesTest, LinesReadBackAsTheyWereWritten) {
    SignatureRecord record;
    record.number = 42;
    record.SetTexts("[Caf\xE9 \"1\"]", "60 E8", "");
    const std::string path = "/samples/a \"b\"\\c\n\xFF.exe";
    const std::optional<ScanLine> match = ParseScanLine(ScanMatchLine(path, record));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->number, 42);
    EXPECT_EQ(match->path, JsonFromBytes(path));

    FileScan missing{path, {}, ENOENT, false};
    const std::optional<ScanLine> unread = ParseScanLine(ScanUnreadLine(missing));
    ASSERT_TRUE(unread);
    EXPECT_FALSE(unread->number);
    EXPECT_EQ(unread->error, ENOENT);
    EXPECT_FALSE(unread->notRegular);
    EXPECT_TRUE(ParseScanLine("{\"path\": \"/a\", \"number\": 1, \"title\": \"[A]\"}"));
    FileScan fifo{path, {}, 0, true};
    const std::optional<ScanLine> notRegular = ParseScanLine(ScanUnreadLine(fifo));
    ASSERT_TRUE(notRegular);
    EXPECT_TRUE(notRegular->notRegular);
}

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

}  // namespace
