/*
 * Feeds the database reader input that is missing, empty, random, holds NULs or lone carriage
 * returns, repeats itself or exceeds a field. Most tests pass text to the fixture's Load and then
 * look at three things: the result's counts, the rows in the store and the reject list on disk.
 * The store and the record counter live as long as one test, so repeated loads within a test add
 * up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/StoreFixture.h"

namespace {

using DatabaseBadInput = StoreFixture;

TEST_F(DatabaseBadInput, MissingFileFolderAndEmptyPathReadNothing) {
    Add("[Kept]", "60");
    // A folder is in the list because it exists and yet cannot be read as a file; it must count as
    // not opened, like a missing one.
    for (const std::string& path : {dir_.File("missing.txt"), dir_.Path(), std::string()}) {
        const DatabaseReadResult result = ReadPath(path);
        EXPECT_FALSE(result.opened) << path;
        EXPECT_EQ(store_.GetCount(), 1) << path;
        EXPECT_FALSE(FileExists("reject.lst")) << path;
    }
    EXPECT_FALSE(FileExists(dir_.File("missing.BAK")));
}

TEST_F(DatabaseBadInput, EmptyFileReadsNoRecord) {
    const DatabaseReadResult result = Load("");
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(store_.GetCount(), 0);
    EXPECT_FALSE(result.anyRejected);
    EXPECT_TRUE(FileExists(dir_.File("userdb.BAK")));
}

TEST_F(DatabaseBadInput, RandomBytesWithNulsReadWithoutHarm) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::string content;
        for (int i = 0; i < 20000; ++i) {
            // Lean towards the bytes the reader cares about.
            const int pick = byte(random);
            // Picks 0 to 11 index the twelve special bytes, the NUL included, and 12 to 19 the
            // first eight letters of "signature = ". The other 236 of 256 picks draw again, so
            // they give a byte of any value.
            content.push_back(pick < 12   ? "[=\r\n\0 \tsS1eE"[pick]
                              : pick < 20 ? "signature = "[pick - 12]
                                          : static_cast<char>(byte(random)));
        }
        Load(content);
    }
    for (int i = 0; i < store_.GetCount(); ++i) {
        const SignatureRecord& record = *store_.GetAt(i);
        EXPECT_EQ(record.Title().find('\0'), std::string::npos);
        EXPECT_EQ(record.Signature().find('\0'), std::string::npos);
        // A token is two digits and a blank, the last one without its blank: "60 E8" has 5
        // characters and (5 + 2) / 3 = 2 bytes; an empty signature gives 0.
        EXPECT_EQ(record.byteCount, (record.Signature().size() + 2) / 3);
    }
}

TEST_F(DatabaseBadInput, ANulInATitleOrSignatureRejectsItsRecordWithTheReason) {
    using namespace std::string_literals;
    // The s suffix keeps the text behind each NUL; as plain literals the strings would end at the
    // first one.
    const DatabaseReadResult result = Load(
        "[Ti\0tle]\nsignature = 60\nep_only = true\n"s
        "[Sig]\nsignature = 61\0 E8\nep_only = true\n"s
        "[Kept]\nsignature = 62\nnote\0 hidden\nep_only = true\0 hidden\n"s);
    // [Kept] is third in the file but number 1, because rejected records use up no number.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"1|1|[Kept]|62|note "}))
        << "a NUL only ends a comment or ep_only line";
    EXPECT_EQ(result.rejected, 2);
    EXPECT_EQ(result.faults, (std::vector<std::string>{"[Ti: title holds a NUL byte",
                                                       "[Sig]: signature holds a NUL byte"}));
    EXPECT_EQ(ReadFile("reject.lst"),
              "[Ti\r\nsignature = 60\r\n#rejected: title holds a NUL byte\r\n\r\n"
              "[Sig]\r\nsignature = 61\r\n#rejected: signature holds a NUL byte\r\n\r\n");
}

TEST_F(DatabaseBadInput, LoneCrEndsTheUsefulPartOfALine) {
    // The first line yields just its title: the signature 60 and the ep_only after the carriage
    // returns are ignored, so 61 is stored.
    Load(
        "[A]\rsignature = 60\rep_only = true\n"
        "signature = 61\n"
        "ep_only = true\n");
    ASSERT_EQ(store_.GetCount(), 1);
    EXPECT_EQ(store_.GetAt(0)->Title(), "[A]");
    EXPECT_EQ(store_.GetAt(0)->Signature(), "61");
}

TEST_F(DatabaseBadInput, TenThousandRecordsWithOneSignature) {
    std::string content;
    for (int i = 0; i < 10000; ++i) {
        content += "[Copy " + std::to_string(i) + "]\nsignature = 60 E8\nep_only = true\n";
    }
    const DatabaseReadResult result = Load(content);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.duplicates, 9999);
    ASSERT_EQ(store_.GetCount(), 1);
    EXPECT_EQ(store_.GetAt(0)->Title(), "[Copy 0]");
    EXPECT_EQ(recordCounter_, 1);
}

TEST_F(DatabaseBadInput, ATitleLongerThanItsFieldRejectsItsRecordWhole) {
    // With its brackets the title has 5000 characters, and the reject list must show them all.
    const std::string title = "[" + std::string(4998, 'x') + "]";
    const DatabaseReadResult result = Load(title + "\nsignature = 60\nep_only = false\n");
    EXPECT_EQ(store_.GetCount(), 0);
    EXPECT_EQ(ReadFile("reject.lst"), title +
                                          "\r\nsignature = 60\r\n#rejected: title longer than "
                                          "260 characters\r\n\r\n");
}

}  // namespace
