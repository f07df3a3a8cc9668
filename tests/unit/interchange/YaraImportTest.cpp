/*
 * Writes rule texts to a file, imports them with ImportYaraRules, and compares the returned
 * result, the store and the record counter with expected values. The importer adds to whatever
 * store_ and recordCounter_ already hold, so a test prepares both before it calls Import. Texts
 * with a fault must report a place and a problem and leave both untouched, while good texts must
 * number, drop or refuse as expected. The last test closes the circle by importing what
 * FormatYaraRules wrote and comparing the two stores through Records.
 */
#include "interchange/ImportYara.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "interchange/YaraRules.h"
#include "support/RandomSignatures.h"
#include "support/StoreFixture.h"
#include "text/BytePattern.h"

namespace {

class YaraImport : public StoreFixture {
protected:
    // Every call overwrites the same rules.yar, but the store and the counter carry over from call
    // to call. Binary mode keeps line ends and the NUL byte as given, so the expected columns hold
    // on each platform. The stream is a temporary that is closed at the end of its statement,
    // which gets the text onto disk before the importer opens the file.
    YaraImportResult Import(const std::string& text) {
        const std::string path = dir_.File("rules.yar");
        std::ofstream(path, std::ios::binary) << text;
        return ImportYaraRules(store_, recordCounter_, path);
    }

    // The store's records as "title|signature|ep", sorted: what a record is apart from its number.
    static std::vector<std::string> Records(const SignatureStore& store) {
        std::vector<std::string> records;
        for (int i = 0; i < store.GetCount(); ++i) {
            const SignatureRecord* record = store.GetAt(i);
            records.push_back(std::string(record->Title()) + "|" +
                              std::string(record->Signature()) + "|" +
                              (record->epOnly != 0 ? "ep" : "any"));
        }
        // Sorting makes the comparison independent of store order, and a vector, unlike a set,
        // still shows a record that is there twice.
        std::sort(records.begin(), records.end());
        return records;
    }
};

TEST_F(YaraImport, AFileThatDoesNotParseSaysWhereAndAddsNothing) {
    Add("[Kept]", "90 90");
    recordCounter_ = 1;
    const std::string good = "rule Good { strings: $s = { 01 02 } condition: $s }\n";
    struct Case {
        std::string text;
        int line;
        int column;
        std::string problem;
    };
    // Lines and columns count from 1: in "rule 9x" the digit is column 6 and the 'x' it runs into
    // is column 7. The NUL case passes the length 27 explicitly, because a string built from the
    // bare literal would end before its NUL; 26 characters precede it, hence column 27.
    const std::vector<Case> cases = {
        // Found by the reading of the rules, with the column.
        {good + "rule Bad {\n  strings:\n    $s = { 01 }\n  condition\n}\n", 6, 1, "expected ':'"},
        {good + "rule 9x { condition: true }", 2, 7, "a number runs into 'x'"},
        {good + "rule for { condition: true }", 2, 6, "expected the rule's name"},
        {good + "rule R { meta: a = \"open\n condition: true }", 2, 20, "a text is not closed"},
        {good + "rule R { condition: true /* open", 2, 26, "a comment is not closed"},
        {good + "rule R { strings: $s = { 01 02 condition: $s", 2, 24,
         "a hex string is not closed"},
        {good + "rule R {\n condition: true\n  `\n}", 4, 3, "'`' has no place here"},
        {good + std::string("rule R { condition: true }\0", 27), 2, 27, "a NUL byte"},
        {good + "include \"other.yar\"\n", 2, 1, "an include is not followed"},
        {good + "rule R { condition: (true }", 2, 27, "a '(' is not closed"},
        {good + "rule R { strings: $s = \"a\\q\" condition: $s }", 2, 26,
         "an escape sequence the language does not have"},
        // Found by YARA's compiler, which gives the line after the fault: the
        // place is the name its message quotes, else where that line starts.
        {good + "rule R {\n  strings:\n    $s = { 01 }\n  condition:\n    $t\n}\n", 6, 5,
         "undefined string \"$t\""},
        {good + "rule R {\n  strings:\n    $s = { 01 }\n    $t = { 02 }\n  condition:\n    $s\n}\n",
         5, 5, "unreferenced string \"$t\""},
        {good + good, 2, 6, "duplicated identifier \"Good\""},
        {good + "rule R {\n condition:\n  nomodule.x\n}\n", 4, 3, "undefined identifier"},
        {good + "rule R { strings: $s = { 01 } condition: $s and\n}\n", 3, 1, "syntax error"},
    };
    for (const Case& c : cases) {
        const YaraImportResult result = Import(c.text);
        EXPECT_EQ(result.problemAt.line, c.line) << c.text;
        EXPECT_EQ(result.problemAt.column, c.column) << c.text;
        // A substring is enough here, so the message may carry more words around the expected
        // part.
        EXPECT_NE(result.problem.find(c.problem), std::string::npos)
            << c.text << "\n said: " << result.problem;
        EXPECT_EQ(result.rulesImported, 0);
        EXPECT_EQ(result.added, 0);
        // The one record is [Kept]. The store is not reset between cases, so a record leaked by
        // one case would fail the later ones too.
        EXPECT_EQ(store_.GetCount(), 1) << c.text;
        EXPECT_EQ(recordCounter_, 1);
    }
}

TEST_F(YaraImport, AFileThatCannotBeReadSaysSo) {
    const YaraImportResult missing = ImportYaraRules(store_, recordCounter_, dir_.File("none.yar"));
    EXPECT_NE(missing.problem.find("cannot be opened"), std::string::npos);
    EXPECT_EQ(missing.problemAt.line, 0);
    const YaraImportResult folder = ImportYaraRules(store_, recordCounter_, dir_.Path());
    EXPECT_EQ(folder.problem, "is not a regular file");
}

TEST_F(YaraImport, RecordsAreNumberedOnAndDuplicatesCounted) {
    // The number and the counter are set to the same value, as if five records had been numbered
    // before; the import has to go on with 6.
    Add("[Held]", "01 02")->number = 5;
    recordCounter_ = 5;
    // A's 01 02 is already held and is dropped, its 03 04 becomes record 6, and B's 03 04 repeats
    // the record A has just added. D becomes record 7. Duplicates are therefore found within the
    // file as well as against the store, and a different title does not make a record new.
    const YaraImportResult result = Import(
        "import \"pe\"\n"
        "rule A { strings: $a = { 01 02 } $b = { 03 04 } condition: any of them }\n"
        "rule B { strings: $a = { 03 04 } condition: $a }\n"
        "rule C { strings: $a = \"text\" condition: $a }\n"
        "rule D { strings: $a = { 05 } condition: $a at pe.entry_point }\n");
    EXPECT_EQ(result.problem, "");
    EXPECT_EQ(result.rulesImported, 3);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].rule, "C");
    EXPECT_EQ(result.refused[0].at.line, 4);
    EXPECT_EQ(result.refused[0].reason, "$a is a text string");
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.duplicates, 2);
    EXPECT_EQ(YaraImportSummary(result),
              "3 rules imported, 1 refused; 2 records added, 2 duplicates dropped");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"5|0|[Held]|01 02|", "6|0|[A]|03 04|", "7|1|[D]|05|"}));
    EXPECT_EQ(recordCounter_, 7);
}

TEST_F(YaraImport, TheExportReadBackGivesTheSameRecords) {
    // A fixed seed gives the same signatures on each run, so a failure can be repeated.
    std::mt19937 random(36);
    Add("[Hinted] // Hint = $EP_WIN + $0010", "60 E9", true);
    Add("[Quote \" back \\ tab\t ctl\x01 del\x7F e\xE9]", "?? 60 EB ??", false);
    // With its two brackets this title has 260 characters, the most a title may have.
    Add("[" + std::string(258, 'L') + "]", "?? ?? 60 EC", true);
    std::string longSignature;
    for (int i = 0; i < 2731; ++i) {
        // Indexes 0 and 2730 are both multiples of 7, so the signature starts and ends with a
        // wildcard. Its 2731 bytes take 2731 * 2 + 2730 = 8192 characters.
        longSignature += (i == 0 ? "" : " ") + std::string(i % 7 == 0 ? "??" : "8B");
    }
    Add("[Long]", longSignature, false);
    for (int i = 0; i < 400; ++i) {
        const std::string signature = RandomSignatureText(random, 12);
        Add("[Random " + std::to_string(i) + "]", signature, i % 2 == 0);
    }
    const std::vector<std::string> exported = Records(store_);
    YaraExportCounts counts;
    const std::string rules = FormatYaraRules(store_, &counts);
    // A second store with its own counter: the records of store_ cannot turn the imported ones
    // into duplicates, and the numbers may differ, which is why Records leaves them out.
    OwningStore back;
    std::int32_t counter = 0;
    const std::string path = dir_.File("export.yar");
    std::ofstream(path, std::ios::binary) << rules;
    const YaraImportResult result = ImportYaraRules(back, counter, path);
    EXPECT_EQ(result.problem, "");
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(result.rulesImported, counts.rules);
    // Records whose signature is not valid are comments in the export; the rest come back.
    std::vector<std::string> valid;
    for (int i = 0; i < store_.GetCount(); ++i) {
        if (ParseBytePattern(store_.GetAt(i)->Signature()).fault == PatternFault::None) {
            const SignatureRecord* record = store_.GetAt(i);
            valid.push_back(std::string(record->Title()) + "|" + std::string(record->Signature()) +
                            "|" + (record->epOnly != 0 ? "ep" : "any"));
        }
    }
    std::sort(valid.begin(), valid.end());
    EXPECT_EQ(Records(back), valid);
    // Two nearly empty lists would also be equal, so most of the 404 records added above must
    // really have made the trip.
    EXPECT_GT(valid.size(), 300u);
    EXPECT_LE(valid.size(), exported.size());
}

}  // namespace
