/*
 * Feeds saved web pages to the importer and checks the records that reach the store. A title line
 * opens a record, a signature line fills it and an ep_only line completes it; an empty line or
 * another title before that drops it. ImportPage takes one file and ImportSavedSite the files
 * directly in a folder; both work on the fixture's store_ and recordCounter_. The two decoders are
 * also tested alone, on damaged entities.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "interchange/ImportPage.h"
#include "store/RecordComparators.h"
#include "store/RecordSortKeys.h"
#include "support/StoreFixture.h"

namespace {

using RowList = std::vector<std::string>;

class Import : public StoreFixture {
protected:
    ImportResult Page(const std::string& content, const std::string& name = "page.php") {
        WriteFile(dir_.File(name), content);
        return ImportPage(store_, recordCounter_, dir_.File(name));
    }
};

// Two hyphens lose one, so A--B becomes A-B and A---B becomes A--B. An unknown code after &# ends
// the title, as in [Cut, but with fewer than two characters after it the text stays as it is.
// Named entities such as &amp; are not decoded.
TEST(PageDecoding, Titles) {
    const struct {
        std::string line;
        std::string title;
    } cases[] = {
        {"&#91;Foo 1.0 -&gt; Bar&#93;", "[Foo 1.0 -> Bar]"},
        {"&#91;A--B&#93;", "[A-B]"},
        {"&#91;A---B", "[A--B"},
        {"&#91;Tom &amp; Jerry", "[Tom &amp; Jerry"},
        {"&#91;Cut&#ab;here", "[Cut"},
        {"&#91;x&#", "[x&#"},
        {"&#91;x&#9", "[x&#9"},
        {"&#91;" + std::string(300, 'y'), "[" + std::string(300, 'y')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodePageTitle(c.line), c.title) << c.line;
    }
}

TEST(PageDecoding, Signatures) {
    // &nbsp; becomes a blank and swallows the character after it: normally a blank, but in the
    // second case the E of E8, which leaves "60 8". Without its semicolon it stays plain text.
    EXPECT_EQ(DecodePageSignature("60&nbsp; E8"), "60 E8");
    EXPECT_EQ(DecodePageSignature("60&nbsp;E8"), "60 8");
    EXPECT_EQ(DecodePageSignature("60&nbsp;"), "60 ");
    EXPECT_EQ(DecodePageSignature("60&nbs"), "60&nbs");
    EXPECT_EQ(DecodePageSignature("&amp;"), "&amp;");
}

TEST_F(Import, RecordsOfAPage) {
    const ImportResult result = Page(
        "<html>\n"
        "&#91;Foo&#93;\n"
        "signature = 60 e8 ?? ??\n"
        "ep_only = true\n"
        "\n"
        "&#91;Caps&#93;\r\n"
        "SIGNATURE =55 8b\r\n"
        "EP_ONLY = FALSE and more\r\n"
        "&#91;Dropped by an empty line&#93;\n"
        "signature = 90 90\n"
        "\n"
        "ep_only = true\n"
        "&#91;Dropped by a title&#93;\n"
        "&#91;Twice&#93;\n"
        "some text\n"
        "signature = AA\n"
        "signature = BB&nbsp; CC\n"
        "ep_only = false\n"
        "signature = DD\n"
        "ep_only = true\n"
        "&#91;Never completed&#93;\n"
        "signature = EE\n");
    // Foo, Caps and Twice. A later signature line replaces an earlier one, so Twice holds BB CC;
    // the DD lines come after it was completed and find no open title.
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.pages, 1);
    // The rows stand in signature order, while the leading numbers keep the order of import. The
    // second field is ep_only, where "FALSE and more" counts as 0.
    EXPECT_EQ(Rows(), (RowList{
                          "2|0|[Caps]|55 8B|",
                          "1|1|[Foo]|60 E8 ?? ??|",
                          "3|0|[Twice]|BB CC|",
                      }));
    // Index 1 is Foo; its two wildcards count as bytes, hence 4.
    EXPECT_EQ(store_.GetAt(1)->byteCount, 4);
    EXPECT_EQ(store_.GetAt(1)->stored, 0);
}

TEST_F(Import, DuplicatesDoNotConsumeNumbers) {
    Add("[Held]", "60 E8");
    const ImportResult result = Page(
        "&#91;Same&#93;\nsignature = 60 e8\nep_only = true\n"
        "&#91;New&#93;\nsignature = 61\nep_only = true\n");
    // Same carries Held's signature in lower case. The signature alone makes it a duplicate,
    // whatever the title, and New then takes number 2.
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_EQ(Rows(), (RowList{"1|0|[Held]|60 E8|", "2|1|[New]|61|"}));
    EXPECT_EQ(recordCounter_, 2);
}

TEST_F(Import, SavedSiteReadsOnlyTheFilesOfTheFolder) {
    WriteFile(dir_.File("a.php"), "&#91;A&#93;\nsignature = 0A\nep_only = true\n");
    WriteFile(dir_.File("b.htm"), "&#91;B&#93;\nsignature = 0B\nep_only = false\n");
    // The explicit length keeps the bytes after the first NUL, among them a title mark that must
    // not yield a record.
    WriteFile(dir_.File("logo.gif"), std::string("GIF89a\0\x01\x02&#91;\n", 16));
    std::filesystem::create_directory(dir_.File("sub"));
    WriteFile(dir_.File("sub/c.php"), "&#91;C&#93;\nsignature = 0C\nep_only = true\n");
    const ImportResult result = ImportSavedSite(store_, recordCounter_, dir_.Path());
    EXPECT_EQ(result.added, 2);
    // The image counts as a page although it gives no record; sub/c.php is not visited.
    EXPECT_EQ(result.pages, 3);
    ASSERT_EQ(store_.GetCount(), 2);
    EXPECT_EQ(store_.GetAt(0)->Signature(), "0A");
    EXPECT_EQ(store_.GetAt(1)->Signature(), "0B");
}

TEST_F(Import, APageWithoutRecordsStillResortsBySignature) {
    Add("[B]", "01");
    Add("[A]", "02");
    SortStore(store_, RecordSortKey::Title);
    const ImportResult result = Page("<html>no records here</html>\n");
    EXPECT_EQ(result.pages, 1);
    EXPECT_EQ(result.added, 0);
    // Sorted by title, [A] came first. After the import 01 stands before 02, so [B] leads.
    EXPECT_EQ(store_.GetCompare(), &CompareBySignature);
    EXPECT_EQ(store_.GetAt(0)->Title(), "[B]");
}

TEST_F(Import, PagesThatCannotBeReadChangeNothing) {
    Add("[Held]", "60");
    EXPECT_EQ(ImportPage(store_, recordCounter_, "").pages, 0);
    EXPECT_EQ(ImportPage(store_, recordCounter_, dir_.File("missing.php")).pages, 0);
    EXPECT_EQ(ImportPage(store_, recordCounter_, dir_.Path()).pages, 0);
    EXPECT_EQ(ImportSavedSite(store_, recordCounter_, dir_.File("missing")).pages, 0);
    EXPECT_EQ(store_.GetCount(), 1);
}

TEST_F(Import, HostilePages) {
    std::string page;
    // Both are past the limits checked below, 260 for a title and 8192 for a signature.
    page += "&#91;" + std::string(9000, 'L') + "\nsignature = " + std::string(9000, 'A') + "\n";
    page += "ep_only = true\n";
    page += "&#91;Huge\nsignature = 41" + std::string(200000, ' ') + "42\nep_only = true\n";
    page += "&#91;End&#\nsignature = 60&nbsp;\nep_only = false\n";
    page += "&#91;Short&#9\nsignature = 61&nbs\nep_only = false\n";
    // The length of 48 covers the whole literal, which would otherwise end at its first NUL.
    page += std::string("&#91;Nul\0here\nsignature = 62\0 63\nep_only = true\n", 48);
    // The fixed seed makes the noise repeat from run to run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        const int pick = byte(random);
        // About one byte in sixteen is drawn from the page's own markup, so the noise also forms
        // broken tags. Index 15 is the literal's closing NUL.
        page.push_back(pick < 16 ? "&#91;\n\0 =;nbsp\r"[pick] : static_cast<char>(byte(random)));
    }
    page += "\n&#91;" + std::string(300, 'T') + "&#93;\nsignature = 64 65\nep_only = true\n";
    const ImportResult result = Page(page);
    // A lower bound, since the noise may add malformed records of its own.
    EXPECT_GE(result.malformed, 4)
        << "a long signature, a line past the limit, a NUL, a long title: refused and counted";
    ASSERT_GE(store_.GetCount(), 2);
    for (int i = 0; i < store_.GetCount(); ++i) {
        const SignatureRecord& record = *store_.GetAt(i);
        EXPECT_LE(record.Title().size(), 260u);
        EXPECT_LE(record.Signature().size(), 8192u);
        EXPECT_EQ(record.Signature().find('\0'), std::string::npos);
    }
    SignatureRecord key;
    // The signatures of the refused records, along with the forms that cutting would leave: 8192
    // times A, or 41 from the overlong line.
    for (const std::string& refused :
         {std::string("62"), std::string(8192, 'A'), std::string("41 42"), std::string("41"),
          std::string("64 65")}) {
        key.SetSignature(refused);
        EXPECT_EQ(store_.FindKey(&key, nullptr), nullptr) << "never stored cut";
    }
    key.SetSignature("60");
    EXPECT_NE(store_.FindKey(&key, nullptr), nullptr)
        << "&nbsp; at the end of the line, stored without its blank";
}

}  // namespace
