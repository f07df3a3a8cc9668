/*
 * Exports small stores in several formats and compares the results byte for byte. WriteExport puts
 * a file named by ExportFileName into a folder and answers false for a format without a writer or
 * a missing folder; FormatExport gives the same text in memory. The expected texts show that
 * titles lose their brackets, lines end in CR LF, and the formats differ in how they spell
 * wildcards and whether they keep leading ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "interchange/WriteExport.h"
#include "store/DatabaseWriter.h"
#include "support/StoreFixture.h"

namespace {

class Export : public StoreFixture {
protected:
    std::string Written(ExportFormat format) {
        // A failed EXPECT does not leave the function, so the file is read back even then.
        EXPECT_TRUE(WriteExport(format, store_, dir_.Path()));
        return ReadFile(dir_.File(ExportFileName(format)));
    }
};

TEST_F(Export, TheFourFormatsOfOneRecord) {
    Add("[Foo 1.0 -> Bar] // Hint = $EP_WIN + $10", "?? ?? 55 8B ?? 41", true);
    EXPECT_EQ(
        Written(ExportFormat::Orvik),
        "# Orvik Signature db\r\n\r\n<<BEGIN>>\r\n[Foo 1.0 -> Bar=::::558B::41]\r\n<<END>>\r\n");
    EXPECT_EQ(Written(ExportFormat::Brisk),
              "// Brisk Packer Detector Signature db\r\n\r\n"
              "[1]\r\nPacker=Foo 1.0 -> Bar\r\nContacto=\r\nSignatura=????558B??41\r\nInfo=\r\n"
              "Autor=[Autoconverted from Ruvo db by Talvex]\r\n\r\n");
    // The two leading wildcards are dropped, so the pattern starts at 55; the inner one becomes
    // two dots.
    EXPECT_EQ(Written(ExportFormat::Dnl),
              "; DNL 2.0 [Dunlin] Signature db\r\n\r\n558B..41\t ; Foo 1.0 -> Bar\r\n");
    // The hint makes up for the wildcards cut from the front: two of them give $WIN_EP + $0002. In
    // !text the bytes appear as characters, 0x55 as U and 0x41 as A, with a dot for the wildcard.
    EXPECT_EQ(Written(ExportFormat::Kv),
              "KV 2.0 [Kavel] Signature (TEXT) db\r\n\r\n"
              "!cmnt: Foo 1.0 -> Bar // Hint = $EP_WIN + $10\r\n"
              "!curr: $00000001\r\n!next: $00000000\r\n!hint: $WIN_EP + $0002\r\n!hook:\r\n"
              "!text: U\x8B.A\r\n!patt: 558B..41\r\n\r\n");
}

TEST_F(Export, AllWildcardSignatureAndOrder) {
    Add("[Wild]", "?? ?? ??", false);
    Add("[Zed [v2]]", "E8 3F", false);
    EXPECT_EQ(Written(ExportFormat::Dnl),
              "; DNL 2.0 [Dunlin] Signature db\r\n\r\n\t ; Wild\r\nE83F\t ; Zed v2\r\n");
    // With wildcards alone, !text and !patt are empty and the hint counts all three. It starts
    // from $FILE_START because the record is not ep_only. In the second record the ? is the byte
    // 0x3F, not a wildcard.
    EXPECT_EQ(
        Written(ExportFormat::Kv),
        "KV 2.0 [Kavel] Signature (TEXT) db\r\n\r\n"
        "!cmnt: Wild\r\n!curr: $00000001\r\n!next: $00000000\r\n!hint: $FILE_START + $0003\r\n"
        "!hook:\r\n!text: \r\n!patt: \r\n\r\n"
        "!cmnt: Zed v2\r\n!curr: $00000002\r\n!next: $00000000\r\n!hint: $FILE_START\r\n"
        "!hook:\r\n!text: \xE8?\r\n!patt: E83F\r\n\r\n");
    EXPECT_EQ(
        Written(ExportFormat::Orvik),
        "# Orvik Signature db\r\n\r\n<<BEGIN>>\r\n[Wild=::::::]\r\n[Zed v2=E83F]\r\n<<END>>\r\n");
    // Brisk numbers its sections from 1 in store order.
    EXPECT_NE(Written(ExportFormat::Brisk).find("[2]\r\nPacker=Zed v2\r\n"), std::string::npos);
}

TEST_F(Export, LeavesTheStoreAsItWas) {
    Add("[Foo] // Hint = $PREV", "60 E8", true);
    // The store is saved before and after the exports; equal files show that titles, hints and
    // signatures were not altered on the way.
    ASSERT_TRUE(SaveDatabase(dir_.File("before.txt"), store_));
    for (ExportFormat format :
         {ExportFormat::Orvik, ExportFormat::Brisk, ExportFormat::Dnl, ExportFormat::Kv}) {
        Written(format);
    }
    ASSERT_TRUE(SaveDatabase(dir_.File("after.txt"), store_));
    EXPECT_EQ(ReadFile(dir_.File("after.txt")), ReadFile(dir_.File("before.txt")));
}

TEST_F(Export, LongSignatureIsWrittenWhole) {
    std::string signature = "E8";
    std::string compact = "E8";
    // The first byte takes 2 characters and the other 2730 take 3 each: 2 + 8190 = 8192, the
    // length checked below.
    for (int i = 1; i < 2731; ++i) {
        signature += " 41";
        compact += "41";
    }
    Add("[Long]", signature, false);
    ASSERT_EQ(store_.GetAt(0)->Signature().size(), 8192u);
    EXPECT_NE(Written(ExportFormat::Orvik).find("[Long=" + compact + "]\r\n"), std::string::npos);
    EXPECT_NE(Written(ExportFormat::Brisk).find("Signatura=" + compact + "\r\n"),
              std::string::npos);
    EXPECT_NE(Written(ExportFormat::Dnl).find(compact + "\t ; Long"), std::string::npos);
    EXPECT_NE(Written(ExportFormat::Kv).find("!patt: " + compact + "\r\n"), std::string::npos);
}

TEST_F(Export, TheTextInMemoryIsTheFilesBytes) {
    Add("[Foo 1.0 -> Bar] // Hint = $EP_WIN + $10", "?? ?? 55 8B ?? 41", true);
    Add("[Zed [v2]]", "E8 3F", false);
    for (ExportFormat format : {ExportFormat::Orvik, ExportFormat::Brisk, ExportFormat::Dnl,
                                ExportFormat::Kv, ExportFormat::Yara}) {
        const std::string file = Written(format);
        // Two empty texts would be equal as well, so the file must first prove to hold the second
        // record.
        ASSERT_NE(file.find("Zed"), std::string::npos) << ExportFileName(format);
        EXPECT_EQ(FormatExport(format, store_), file) << ExportFileName(format);
    }
    // Formats without a writer give an empty text rather than an error.
    EXPECT_EQ(FormatExport(ExportFormat::None, store_), "");
    EXPECT_EQ(FormatExport(ExportFormat::Fenwick, store_), "");
}

TEST_F(Export, FormatsWithoutWriterAndFailedWrites) {
    Add("[A]", "60");
    EXPECT_FALSE(WriteExport(ExportFormat::None, store_, dir_.Path()));
    EXPECT_FALSE(WriteExport(ExportFormat::Fenwick, store_, dir_.Path()));
    // The export does not create a folder that is missing.
    EXPECT_FALSE(WriteExport(ExportFormat::Kv, store_, dir_.File("missing-folder")));
    EXPECT_TRUE(WriteExport(ExportFormat::Kv, store_, dir_.Path()));
    EXPECT_EQ(ExportFileName(ExportFormat::Fenwick), "");
    EXPECT_TRUE(WriteExport(ExportFormat::Dnl, store_, "")) << "an empty folder is the current one";
    // A relative name, so it is looked up in the current directory.
    EXPECT_TRUE(FileExists("DNL.SIGZ"));
}

}  // namespace
