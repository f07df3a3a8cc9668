/*
 * Checks how a text database is read into a record store and what a read leaves beside it: the
 * reject list, the backup copy, the record counter and the progress figures. Most tests hand text
 * to the fixture's Load and then compare the store's rows, written as number, ep_only flag, title,
 * signature and comment. The line folding and the backup path are tested alone first. Later tests
 * set reads from memory, from a file and in several pieces against one plain read, which must
 * agree in rows, numbers and rejects. The last ones follow records whose texts stay in the leased
 * file, through copies, moves and a writer that changes the file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "files/LeasedFileBytes.h"
#include "files/UniqueFd.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseLoad.h"
#include "store/DatabaseWriter.h"
#include "store/NormalizeLine.h"
#include "store/OwningStore.h"
#include "store/RecordComparators.h"
#include "store/RecordSortKeys.h"
#include "support/LeaseProbe.h"
#include "support/ProcessRunner.h"
#include "support/StoreFixture.h"

namespace {

using RowList = std::vector<std::string>;

// A signature of `count` byte tokens, as Make writes them.
std::string SignatureOfBytes(int count) {
    // Byte values count up from 00 and wrap after FF, since only the low eight bits of i are used.
    // The text is 3 * count - 1 characters long, as no blank follows the last token: 3 bytes give
    // "00 01 02", 8 characters.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "" : " ";
        text += kDigits[(i >> 4) & 15];
        text += kDigits[i & 15];
    }
    return text;
}

// A run of white space folds to one blank and a run at the end is dropped, but the first character
// stays even when it is white. So an all-blank line gives " " and not "", and an indented
// signature line keeps a blank in front, which stops it from being read as a signature.
TEST(NormalizeLine, FoldsWhiteSpaceAndKeepsTheFirstCharacter) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"signature =\t60  E8 \t", "signature = 60 E8"},
        {"   ", " "},
        {"\tsignature = 60", " signature = 60"},
        {"[Title]", "[Title]"},
        {"a\r\nb", "a b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeLine(c.in), c.out) << '"' << c.in << '"';
    }
}

// Sets ReadableLine against the plain definition: cut the line at its first CR or NUL, then
// normalize it. The seed is fixed, so a failing line comes up again on the next run.
TEST(NormalizeLine, AReadableLineIsTheNormalFormOfWhatComesBeforeACrOrNul) {
    // The explicit length is needed because the first set holds a NUL, where a plain C string
    // would end.
    std::mt19937 random(3);
    // Lines of the second kind are often normal already; the first kind rarely.
    const std::string kinds[] = {std::string(" \t\r\nab=\0", 9), "abcdefg "};
    // One buffer goes through all the rounds, so text left in it by an earlier, longer line would
    // show up as a mismatch.
    std::string buffer;
    for (int round = 0; round < 20000; ++round) {
        const std::string& characters = kinds[round % 2];
        std::string line;
        // Long enough to cross the eight-byte words the check reads.
        for (std::size_t n = random() % 40; n > 0; --n) {
            line.push_back(characters[random() % characters.size()]);
        }
        // Now and then a CR or NUL late in a line that is otherwise normal.
        if (round % 7 == 0) {
            line.insert(random() % (line.size() + 1), 1, round % 2 == 0 ? '\r' : '\0');
        }
        // npos is the largest value, so the minimum is the earlier of the two finds, or npos when
        // neither is there; substr then takes the whole line.
        const std::size_t stop = std::min(line.find('\r'), line.find('\0'));
        bool nul = false;
        EXPECT_EQ(ReadableLine(line, buffer, nul), NormalizeLine(line.substr(0, stop)))
            << '"' << line << '"';
        // The flag tells of a NUL only when the NUL is what ended the line. With a CR at 2 and a
        // NUL at 3, stop is 2 and the flag stays false.
        EXPECT_EQ(nul, stop != std::string::npos && line[stop] == '\0') << '"' << line << '"';
    }
}

// Only the last dot of the last component counts: the dot in "sigs.v2" is left alone, and a name
// without a dot gets the extension added. A path that ends in .BAK already maps to itself, so a
// caller must expect the backup path to equal the source.
TEST(BackupPathFor, ReplacesTheLastComponentsExtension) {
    EXPECT_EQ(BackupPathFor("userdb.txt"), "userdb.BAK");
    EXPECT_EQ(BackupPathFor("/data/sigs.v2/userdb"), "/data/sigs.v2/userdb.BAK");
    EXPECT_EQ(BackupPathFor("/data/user.db.txt"), "/data/user.db.BAK");
    EXPECT_EQ(BackupPathFor("userdb.BAK"), "userdb.BAK");
}

using DatabaseReader = StoreFixture;

// The round trip is not complete: a record is stored as soon as its ep_only line is read, so a
// comment written after that line is lost. Numbers are given afresh in file order, and the counter
// ends at the last one given.
TEST_F(DatabaseReader, SavedRecordsReadBackInFileOrderNumbersAndSignatureOrder) {
    Add("[Zeta 1.0]", "E8 00", true)->SetComment("seen twice ");
    Add("[Alpha 2.0]", "60 E8 ?? ??");
    ASSERT_TRUE(SaveDatabase(dir_.File("saved.txt"), store_));

    OwningStore fresh;
    std::int32_t counter = 0;
    const DatabaseReadResult result = ReadDatabase(dir_.File("saved.txt"), fresh, counter);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.added, 2);
    EXPECT_FALSE(result.anyRejected);
    ASSERT_EQ(fresh.GetCount(), 2);
    // The store's order (by signature) was the file order: "60..." then "E8...".
    EXPECT_EQ(fresh.GetAt(0)->Title(), "[Alpha 2.0]");
    EXPECT_EQ(fresh.GetAt(0)->number, 1);
    EXPECT_EQ(fresh.GetAt(1)->Title(), "[Zeta 1.0]");
    EXPECT_EQ(fresh.GetAt(1)->number, 2);
    EXPECT_EQ(fresh.GetAt(1)->epOnly, 1);
    EXPECT_EQ(fresh.GetAt(1)->Comment(), "") << "the comment line follows the ep_only line";
    EXPECT_EQ(counter, 2);
}

// The value is read loosely: case and blanks do not matter, and "yes, 1" and "10" both count as
// true. A value with neither meaning, an empty one or a missing equals sign discards the record,
// which is not the same as rejecting it.
TEST_F(DatabaseReader, EpOnlyValues) {
    const struct {
        std::string line;
        int epOnly;  // -1: the record is discarded
    } cases[] = {
        {"ep_only = true", 1},    {"EP_ONLY=TRUE", 1},      {"Ep_Only =  1", 1},
        {"ep_only = yes, 1", 1},  {"ep_only = t r u e", 1}, {"ep_only = false", 0},
        {"ep_only\t=\tFalse", 0}, {"ep_only = 0", 0},       {"ep_only = no", -1},
        {"ep_only true", -1},     {"ep_only =", -1},        {"ep_only = 10", 1},
    };
    int expectedCount = 0;
    for (const auto& c : cases) {
        // The store fills up over the cases, so each stored record needs a signature of its own or
        // it would count as a duplicate: "010" first, then "011". A discarded case leaves the
        // count alone, and the next one may use its signature again.
        const std::string signature = "0" + std::to_string(expectedCount + 10);
        Load("[T]\nsignature = " + signature + "\n" + c.line + "\n");
        if (c.epOnly >= 0) {
            ++expectedCount;
        }
        ASSERT_EQ(store_.GetCount(), expectedCount) << c.line;
        if (c.epOnly >= 0) {
            // The store is searched by signature, so a key record with nothing else set is enough.
            SignatureRecord key;
            key.SetSignature(signature);
            const SignatureRecord* stored = store_.FindKey(&key, nullptr);
            ASSERT_NE(stored, nullptr) << c.line;
            EXPECT_EQ(stored->epOnly, c.epOnly) << c.line;
        }
        EXPECT_FALSE(FileExists("reject.lst")) << c.line << ": a discarded record is no reject";
    }
}

// One text walks through the line rules: the last of several signature lines wins, lines after the
// ep_only line are ignored until the next title, and a title with no signature line at all is
// stored with an empty signature.
TEST_F(DatabaseReader, LineRules) {
    const DatabaseReadResult result = Load(
        "[First]\n"
        "  signature = 60 e8\t00\n"
        "\n"
        "   \n"
        "about this one\n"
        "SIGNATURE=ab cd\n"
        "signature = 55 8b\tec\n"
        "ep_only = true\n"
        "signature = 00 00\n"
        "ignored after storing\n"
        "[Empty one]\n"
        "ep_only = false\n"
        "[Empty two]\n"
        "ep_only = false\n"
        "[Broken]\n"
        "signature\n"
        "ep_only = true\n"
        "[Blank value]\n"
        "signature =\n"
        "ep_only = true\n"
        "[Last] // Hint = EP,$0000\r\n"
        "Signature = 6a 00\r\n"
        "ep_only = 1\r\n");
    // Stored are [First], [Empty one] and [Last]. [Empty two] has the same empty signature as
    // [Empty one] and is the duplicate; [Broken] and [Blank value] have a signature line without a
    // value and are discarded.
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_EQ(result.discarded, 2);
    EXPECT_FALSE(result.anyRejected);
    // Each comment line is added with a blank after it. The three blanks before "about" are the
    // one that ends the indented signature line, the "   " line folded to " ", and the blank after
    // that; the empty line adds nothing.
    EXPECT_EQ(Rows(), (RowList{
                          "2|0|[Empty one]||",
                          "1|1|[First]|55 8B EC| signature = 60 e8 00   about this one ",
                          "3|1|[Last] // Hint = EP,$0000|6A 00|",
                      }));
    EXPECT_EQ(store_.GetAt(1)->byteCount, 3);
    EXPECT_EQ(store_.GetAt(1)->stored, 1);
    EXPECT_EQ(store_.GetAt(0)->byteCount, 0);
    // The duplicate [Empty two] used up no number, so [Last] got 3 and the counter stands there.
    EXPECT_EQ(recordCounter_, 3);
}

TEST_F(DatabaseReader, CommentIsCutAt260Characters) {
    Load("[T]\n" + std::string(200, 'a') + "\n" + std::string(200, 'b') + "\nep_only = 0\n");
    ASSERT_EQ(store_.GetCount(), 1);
    // The blank that ends the comment counts towards the limit and survives the cut: 200 + 1 + 58
    // + 1 = 260, so the text gives way and not the blank.
    EXPECT_EQ(store_.GetAt(0)->Comment(), std::string(200, 'a') + " " + std::string(58, 'b') + " ");
}

TEST_F(DatabaseReader, ReadingMergesAndDuplicatesGiveTheirNumberBack) {
    Add("[Made here]", "60 E8 ?? ?? ");
    Add("[Also made]", "aa bb");
    const std::string file =
        "[One]\nsignature = 60 E8 ?? ??\nep_only = true\n"
        "[Again]\nsignature = 60 e8 ?? ??\nep_only = true\n"
        "[Case twin of a stored one]\nsignature = AA BB\nep_only = false\n"
        "[Two]\nsignature = 90\nep_only = false\n";
    DatabaseReadResult result = Load(file);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.duplicates, 2);
    // The two records made here hold 1 and 2, and [One] takes 3. [Again] and the case twin are
    // duplicates and give 4 back, so [Two] gets it.
    EXPECT_EQ(Rows(), (RowList{
                          "3|1|[One]|60 E8 ?? ??|",
                          "1|0|[Made here]|60 E8 ?? ?? |",
                          "4|0|[Two]|90|",
                          "2|0|[Also made]|aa bb|",
                      }));

    result = Load(file);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.duplicates, 4);
    EXPECT_EQ(recordCounter_, 4) << "a second read numbers nothing";
    EXPECT_EQ(store_.GetCount(), 4);
}

// A record is rejected when the next title or the end of the file comes before its ep_only line.
// The listed form always has a signature line, even an empty one, and a comment line only when
// there is a comment.
TEST_F(DatabaseReader, RejectListHoldsRecordsWithoutEpOnlyLine) {
    WriteFile("reject.lst", "stale");
    DatabaseReadResult result = Load(
        "[No flag]\nsignature = 60\nwhy not\n"
        "[Kept]\nsignature = 61\nep_only = true\n"
        "[Tail]\n");
    EXPECT_TRUE(result.anyRejected);
    EXPECT_EQ(result.rejected, 2);
    EXPECT_EQ(store_.GetCount(), 1);
    EXPECT_EQ(ReadFile("reject.lst"),
              "[No flag]\r\nsignature = 60\r\n#comment: why not \r\n\r\n"
              "[Tail]\r\nsignature = \r\n\r\n");

    result = Load("[Fine]\nsignature = 62\nep_only = false\n");
    EXPECT_FALSE(result.anyRejected);
    EXPECT_FALSE(FileExists("reject.lst")) << "removed when nothing was rejected";
}

// The reject list and the backup have names the program chose: a link planted
// under them is replaced, and the file it names stays as it was.
TEST_F(DatabaseReader, LinksPlantedAtTheRejectListOrTheBackupAreNotWrittenThrough) {
    WriteFile(dir_.File("victim"), "precious");
    for (const char* planted : {"reject.lst", "userdb.BAK"}) {
        std::filesystem::create_symlink(dir_.File("victim"), dir_.File(planted));
    }
    const std::string database = "[No flag]\nsignature = 60\n";
    Load(database);
    EXPECT_EQ(ReadFile(dir_.File("victim")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.File("reject.lst")));
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.File("userdb.BAK")));
    // The backup is a copy byte for byte, so it keeps the LF line ends, while the reject list is
    // written out anew with CR LF.
    EXPECT_EQ(ReadFile(dir_.File("userdb.BAK")), database);
    EXPECT_EQ(ReadFile(dir_.File("reject.lst")), "[No flag]\r\nsignature = 60\r\n\r\n");
}

TEST_F(DatabaseReader, TheRejectListIsReplacedWholeNotRewrittenInPlace) {
    WriteFile("kept-elsewhere.txt", "another name for the old list");
    // Both names now stand for one inode, so truncating or rewriting reject.lst in place would
    // change what the other name shows.
    ASSERT_EQ(::link("kept-elsewhere.txt", "reject.lst"), 0);
    Load("[Tail]\n");
    EXPECT_EQ(ReadFile("reject.lst"), "[Tail]\r\nsignature = \r\n\r\n");
    EXPECT_EQ(ReadFile("kept-elsewhere.txt"), "another name for the old list")
        << "a new file took the name; the old one was not cut";
}

// This input has no rejects, which would normally remove the list. When the list is itself the
// file being read, removing or replacing it would destroy the user's source.
TEST_F(DatabaseReader, ReadingTheRejectListItselfKeepsIt) {
    const std::string content = "[Fixed]\nsignature = 60\nep_only = true\n";
    WriteFile("reject.lst", content);
    const DatabaseReadResult result = ReadPath("reject.lst");
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(ReadFile("reject.lst"), content);
}

TEST_F(DatabaseReader, AStoreSortedByAnotherColumnIsResortedBeforeAdding) {
    for (int i = 0; i < 40; ++i) {
        // Signatures rise from 10 to 49 while the titles' first letters run from z down to a, so
        // sorting by title really breaks up the signature order.
        Add("[" + std::string(1, static_cast<char>('z' - i % 26)) + std::to_string(i) + "]",
            std::to_string(10 + i));
    }
    SortStore(store_, RecordSortKey::Title);
    const DatabaseReadResult result =
        Load("[Twin]\nsignature = 12\nep_only = true\n[New]\nsignature = 05\nep_only = true\n");
    // Signature 12 belongs to the record made with i = 2. A search that relies on signature order
    // could miss it while the store is still sorted by title.
    EXPECT_EQ(result.duplicates, 1) << "the twin of a stored signature is found";
    EXPECT_EQ(store_.GetCompare(), &CompareBySignature);
    for (int i = 1; i < store_.GetCount(); ++i) {
        const SignatureRecord* previous = store_.GetAt(i - 1);
        const SignatureRecord* next = store_.GetAt(i);
        // Strictly less, so this shows the order and also that no two records share a signature.
        EXPECT_LT(CompareBySignature(&previous, &next), 0);
    }
}

// The folder does not exist, so the list cannot be written; the count and the flag come from the
// reading itself and must not depend on the list.
TEST_F(DatabaseReader, RejectsAreCountedWhenTheListCannotBeCreated) {
    WriteFile(dir_.File("userdb.txt"), "[Tail]\n");
    DatabaseLoadOptions options;
    options.rejectListPath = dir_.File("missing-folder/reject.lst");
    const DatabaseReadResult result =
        LoadDatabaseFile(dir_.File("userdb.txt"), store_, recordCounter_, options);
    EXPECT_TRUE(result.anyRejected);
    EXPECT_EQ(result.rejected, 1);
}

TEST_F(DatabaseReader, BackupCopyIsMadeAndNeverOntoTheFileItself) {
    const std::string content = "[A]\r\nsignature = 60\r\nep_only = true\r\n\r\n";
    WriteFile(dir_.File("userdb.BAK"), "older backup");
    Load(content);
    EXPECT_EQ(ReadFile(dir_.File("userdb.BAK")), content);

    // Emptied first, so that the count of 1 below can only come from reading userdb.BAK. Its
    // backup path is its own path, and a copy onto itself could cut the file before it is read.
    store_.DeleteAll();
    Load("[B]\nsignature = 61\nep_only = true\n", "userdb.BAK");
    EXPECT_EQ(ReadFile(dir_.File("userdb.BAK")), "[B]\nsignature = 61\nep_only = true\n");
    EXPECT_EQ(store_.GetCount(), 1);

    WriteFile(dir_.File("other.txt"), content);
    // Default options ask for no backup, so none may appear beside the file.
    LoadDatabaseFile(dir_.File("other.txt"), store_, recordCounter_, {});
    EXPECT_FALSE(FileExists(dir_.File("other.BAK")));
}

TEST_F(DatabaseReader, BytesInMemoryReadAsTheFileWithThem) {
    std::string content = "[A]\r\nsignature = 60 e8\r\nep_only = true\r\n\r\n[B]\rx\n";
    content += "signature = " + std::string(9000, 'C') + "\nep_only = false\n";
    // The length is given because the text holds a NUL: 11 bytes for the title line with its NUL,
    // 15 for the signature, 5 for the note, 12 for the ep_only line and 4 for [D] make 47. It must
    // change with the text.
    content += std::string("[C]\0hidden\nsignature = 61\nnote\nep_only = 1\n[D]\n", 47);
    Load(content);
    const RowList fromFile = Rows();
    // No reject sink is given here; the rejects are counted all the same.
    OwningStore store;
    std::int32_t counter = 0;
    const DatabaseReadResult result = ReadDatabaseBytes(content, store, counter, {});
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.rejected, 3) << "[B] too long, [C] with a NUL, [D] without ep_only";
    EXPECT_EQ(StoreRows(store), fromFile);
}

TEST_F(DatabaseReader, LongLinesAreReadWholeAndNeverStoredCut) {
    // 2,727 bytes (a line of 8,192 characters) and the longest field are
    // stored whole; one character more, or a line past the read limit, rejects
    // the record with its reason; a long comment line is cut to its field and
    // never read as lines of its own.
    const std::string made = SignatureOfBytes(2727);
    const std::string longest(8192, 'A');
    const std::string tooLong(8193, 'B');
    // Folded, this would be just "41 42", but the line is over 70,000 bytes long and the read
    // limit applies before blanks are folded.
    const std::string spaced = "41" + std::string(70000, ' ') + "42";
    const DatabaseReadResult result =
        Load("[Made]\nsignature = " + made + "\nep_only = false\n" + "[Longest]\nsignature = " +
             longest + "\nep_only = 1\n" + "[Too long]\nsignature = " + tooLong +
             "\nep_only = 1\n" + "[Spaced]\nsignature = " + spaced + "\nep_only = 1\n" +
             "[Comment]\n" + std::string(9000, 'c') + "[not a title\nep_only = 0\n");
    // Rows come in signature order, so the empty signature is first; the numbers show the file
    // order. The two rejected records between [Longest] and [Comment] took no number, so [Comment]
    // gets 3.
    EXPECT_EQ(Rows(), (RowList{"3|0|[Comment]||" + std::string(259, 'c') + " ",
                               "1|0|[Made]|" + made + "|", "2|1|[Longest]|" + longest + "|"}));
    EXPECT_EQ(result.faults,
              (std::vector<std::string>{"[Too long]: signature longer than 8192 characters",
                                        "[Spaced]: signature line longer than 65536 bytes"}));
    const std::string rejects = ReadFile("reject.lst");
    EXPECT_NE(rejects.find("signature = " + tooLong + "\r\n#rejected: signature longer than 8192"),
              std::string::npos)
        << "listed whole";
}

// A database of the reader's every case, with few signatures so that
// duplicates are common and fall on both sides of any split.
std::string RandomDatabase(std::mt19937& random) {
    // Two of these differ only in case, so the store sees four distinct signatures for up to 59
    // records.
    static const char* const kSignatures[] = {"60 E8", "60 e8", "55 8B EC", "?? 4D 5A", "90"};
    // The first two values store a record and the last two discard it. One record in six gets no
    // ep_only line at all and is rejected.
    static const char* const kEpOnly[] = {"ep_only = true", "ep_only = 0", "ep_only = maybe",
                                          "ep_only"};
    static const char* const kBreaks[] = {"\n", "\r\n", "\r\n", "\n"};
    std::string text;
    for (int i = static_cast<int>(random() % 60); i > 0; --i) {
        const char* br = kBreaks[random() % std::size(kBreaks)];
        text += random() % 8 == 0 ? " [Title " : "[Title ";
        text += std::to_string(random() % 20) + "]" + br;
        if (random() % 10 != 0) {
            text +=
                std::string("signature = ") + kSignatures[random() % std::size(kSignatures)] + br;
        }
        if (random() % 4 == 0) {
            text += "a comment line" + std::string(br);
        }
        if (random() % 8 == 0) {
            // A comment line longer than the field, with what looks like a title in its tail.
            text += std::string(9000, 'x') + "[not a title" + br;
        }
        if (random() % 6 != 0) {
            text += std::string(kEpOnly[random() % std::size(kEpOnly)]) + br;
        }
        text += br;
    }
    return text;
}

// What must not depend on how a read is split. The rows carry the record numbers, so numbering in
// file order is compared too, and the defaulted comparison takes in any field added later.
struct ReadOutcome {
    RowList rows;
    std::string rejects;
    int added = 0;
    int duplicates = 0;
    int rejected = 0;
    int discarded = 0;

    bool operator==(const ReadOutcome&) const = default;
};

// An empty path means the bytes are read from memory; otherwise the file is read and the bytes are
// ignored.
ReadOutcome ReadInPieces(const std::string& path, const std::string& bytes, std::size_t pieces) {
    ReadOutcome outcome;
    DatabaseReadOptions options;
    options.pieces = pieces;
    // Blocks are joined in the order they arrive, so rejects passed on out of file order make the
    // outcomes differ.
    options.rejectSink = [&outcome](std::string_view block) { outcome.rejects.append(block); };
    OwningStore store;
    // Numbers go on from a store that already holds records.
    std::int32_t counter = 0;
    // The held record takes number 1 and signature 90, which is also one of the random signatures,
    // so duplicates of a record stored before the read occur as well.
    ReadDatabaseBytes("[Held]\nsignature = 90\nep_only = 1\n", store, counter, {});
    const DatabaseReadResult result = path.empty()
                                          ? ReadDatabaseBytes(bytes, store, counter, options)
                                          : ReadDatabase(path, store, counter, options);
    outcome.rows = StoreRows(store);
    outcome.added = result.added;
    outcome.duplicates = result.duplicates;
    outcome.rejected = result.rejected;
    outcome.discarded = result.discarded;
    return outcome;
}

TEST_F(DatabaseReader, ReadingInPiecesOnThreadsGivesWhatOneReaderGives) {
    std::mt19937 random(31);
    int withDuplicatesAndRejects = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = RandomDatabase(random);
        WriteFile(dir_.File("pieces.txt"), bytes);
        // One reader over bytes in memory is the yardstick for the file and for each number of
        // pieces.
        const ReadOutcome whole = ReadInPieces("", bytes, 1);
        EXPECT_EQ(ReadInPieces(dir_.File("pieces.txt"), "", 1), whole) << "round " << round;
        for (const std::size_t pieces : {2u, 3u, 7u}) {
            EXPECT_EQ(ReadInPieces("", bytes, pieces), whole) << "round " << round;
            EXPECT_EQ(ReadInPieces(dir_.File("pieces.txt"), "", pieces), whole)
                << "round " << round << ", " << pieces << " pieces of the file";
        }
        withDuplicatesAndRejects += whole.duplicates > 0 && whole.rejected > 0 ? 1 : 0;
    }
    EXPECT_GT(withDuplicatesAndRejects, 10) << "the databases must hold duplicates and rejects";
}

TEST_F(DatabaseReader, AReadIsOneItemOfItsProgressAndAStoppedReadChangesNothing) {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        // Unique: the record's number as two bytes after its pattern.
        char number[8];
        // The number makes the signature unique: records with patterns of equal length still
        // differ in their last two bytes. For i = 4999, which is 0x1387, it is " 13 87", 7 bytes
        // with the NUL.
        std::snprintf(number, sizeof number, " %02X %02X", i >> 8, i & 0xFF);
        bytes += "[R" + std::to_string(i) + "]\nsignature = " + SignatureOfBytes(i % 200 + 1) +
                 number + "\nep_only = 1\n\n";
    }
    // Without an ep_only line this record is rejected, so a read that runs to its end has a new
    // list to write, and one that is stopped has something to hold back.
    bytes += "[Incomplete]\nsignature = 60\n";
    const std::string path = dir_.File("big.txt");
    WriteFile(path, bytes);
    const std::string rejectList = dir_.File("reject.lst");
    WriteFile(rejectList, "an earlier run's list");

    for (const std::size_t pieces : {1u, 3u}) {
        OwningStore store;
        std::int32_t counter = 0;
        ReadDatabaseBytes("[Held]\nsignature = 90\nep_only = 1\n", store, counter, {});
        TaskProgress progress;
        // Stopped before the read begins, so the result is the same on each run, whatever the
        // threads' timing.
        progress.Stop();
        DatabaseLoadOptions options;
        options.pieces = pieces;
        options.progress = &progress;
        options.rejectListPath = rejectList;
        const DatabaseReadResult stopped = LoadDatabaseFile(path, store, counter, options);
        EXPECT_TRUE(stopped.stopped);
        EXPECT_EQ(stopped.added, 0);
        EXPECT_EQ(StoreRows(store).size(), 1u) << pieces << " pieces";
        EXPECT_EQ(counter, 1);
        EXPECT_EQ(progress.Done(), 0u);
        EXPECT_EQ(ReadFile(rejectList), "an earlier run's list") << "a stopped read lists nothing";

        // The same store and counter are used again. Since the stopped read left nothing behind,
        // all 5000 records are new and the counter goes from 1 to 5001.
        TaskProgress going;
        options.progress = &going;
        const DatabaseReadResult read = LoadDatabaseFile(path, store, counter, options);
        EXPECT_FALSE(read.stopped);
        EXPECT_EQ(read.added, 5000);
        EXPECT_EQ(counter, 5001);
        EXPECT_EQ(going.Done(), 1u);
        EXPECT_EQ(going.Bytes(), bytes.size());
        EXPECT_EQ(going.Current(), path);
        EXPECT_NE(ReadFile(rejectList), "an earlier run's list");
        // Puts the old list back, so that the next number of pieces starts from the same state.
        WriteFile(rejectList, "an earlier run's list");
    }
}

}  // namespace

TEST_F(DatabaseReader, RecordsKeepTheirTextsInTheFileAndOutliveItsChanges) {
    if (!LeasesExpected(dir_.Path())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    // A record can point into the file only if its texts stand there just as the store would hold
    // them. Lower case, a comment and a double blank each prevent that; LF line ends and empty
    // lines before the ep_only line do not.
    const std::string content =
        "[Kept 1.0]\r\nsignature = 60 E8 ?? ??\r\nep_only = true\r\n\r\n"
        "[Lower case]\r\nsignature = 60 e8 00\r\nep_only = false\r\n"
        "[With a note]\r\nseen twice\r\nsignature = 60 E8 01\r\nep_only = false\r\n"
        "[Two  blanks]\r\nsignature = 60 E8 02\r\nep_only = false\r\n"
        "[Kept 2.0]\nsignature = 60 E8 03\n\n\nep_only = 1\n";
    Load(content, "kept.txt");
    // Taken while the file is unchanged, to compare with the rows after the writer has been there.
    const RowList rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> kept;
    for (int i = 0; i < store_.GetCount(); ++i) {
        if (store_.GetAt(i)->KeptInFile()) {
            kept.emplace_back(store_.GetAt(i)->Title());
        }
    }
    // In signature order; the others do not stand in the file as a record keeps them.
    EXPECT_EQ(kept, (std::vector<std::string>{"[Kept 2.0]", "[Kept 1.0]"}));

    // The shell's redirection opens the file for writing and cuts it to nothing. That open breaks
    // the lease and waits for the holder to give way, so the records must have their texts out of
    // the file before the old bytes go.
    const ProcessResult writer =
        RunProcess("/bin/sh", {"-c", "printf other > kept.txt"}, dir_.Path(), 30);
    EXPECT_EQ(writer.status, 0) << writer.err;
    EXPECT_EQ(ReadFile(dir_.File("kept.txt")), "other");
    EXPECT_EQ(Rows(), rows);
}

TEST_F(DatabaseReader, ARecordKeptInTheFileIsCopiedMovedAndChangedAsAnyOther) {
    if (!LeasesExpected(dir_.Path())) {
        GTEST_SKIP() << "no leases on this file system";
    }
    WriteFile(dir_.File("one.txt"), "[Kept 1.0]\r\nsignature = 60 E8 ?? ??\r\nep_only = true\r\n");
    const auto texts = [](const SignatureRecord& record) {
        return std::string(record.Title()) + "|" + std::string(record.Signature()) + "|" +
               std::string(record.Comment()) + "|" + std::to_string(record.byteCount);
    };
    const std::string original = "[Kept 1.0]|60 E8 ?? ??||4";
    // The figure is compared with this starting value and not with zero, since it covers more than
    // this test's records.
    const std::size_t before = LeasedFileBytes::MappedBytes();
    {
        OwningStore store;
        std::int32_t counter = 0;
        ASSERT_TRUE(ReadDatabase(dir_.File("one.txt"), store, counter).opened);
        ASSERT_EQ(store.GetCount(), 1);
        SignatureRecord& read = *store.GetAt(0);
        ASSERT_TRUE(read.KeptInFile());
        EXPECT_EQ(texts(read), original);

        const SignatureRecord copied = read;
        SignatureRecord assigned;
        // Given texts and a note beforehand, so that an assignment that left an old field in place
        // would show.
        assigned.SetTexts("[Other]", "90", "a note");
        assigned = read;
        // The store still owns the record moved from; only its texts and its hold on the file go,
        // first to moved and then to moveAssigned.
        SignatureRecord moved(std::move(read));
        SignatureRecord moveAssigned;
        moveAssigned.SetTexts("[Other]", "90", "");
        moveAssigned = std::move(moved);
        for (const SignatureRecord* record :
             std::initializer_list<const SignatureRecord*>{&copied, &assigned}) {
            EXPECT_FALSE(record->KeptInFile()) << "a copy has texts of its own";
            EXPECT_EQ(texts(*record), original);
        }
        EXPECT_TRUE(moveAssigned.KeptInFile());
        EXPECT_EQ(texts(moveAssigned), original);
        for (const SignatureRecord* record :
             std::initializer_list<const SignatureRecord*>{&read, &moved}) {
            EXPECT_TRUE(record->Title().empty() && record->Signature().empty()) << "moved from";
        }

        SignatureRecord again(moveAssigned);
        // The arguments are views of the very texts being replaced, so SetTexts must take its
        // copies before it lets the old ones go.
        again.SetTexts(again.Title(), again.Signature(), again.Comment());
        EXPECT_EQ(texts(again), original) << "set from its own views";
        EXPECT_GT(LeasedFileBytes::MappedBytes(), before) << "one record still holds the file";
        // Here the views point into the mapped file, and this same call gives up the last hold on
        // it; the texts have to be copied out first.
        moveAssigned.SetTexts(moveAssigned.Title(), moveAssigned.Signature(), "seen");
        EXPECT_FALSE(moveAssigned.KeptInFile());
        EXPECT_EQ(texts(moveAssigned), "[Kept 1.0]|60 E8 ?? ??|seen|4");
        EXPECT_EQ(LeasedFileBytes::MappedBytes(), before) << "its hold was the last";
    }
    EXPECT_EQ(LeasedFileBytes::MappedBytes(), before) << "every hold let go";
}

TEST_F(DatabaseReader, AFileOpenForWritingElsewhereIsReadAsAnother) {
    std::mt19937 random(5);
    const std::string bytes = RandomDatabase(random);
    WriteFile(dir_.File("open.txt"), bytes);
    // Read while nobody has the file open for writing, as the outcome the later reads must repeat.
    const ReadOutcome leased = ReadInPieces(dir_.File("open.txt"), "", 2);
    // The system grants no lease on a file that is open for writing elsewhere. The descriptor
    // stays open to the end of the test, so the reads below all have to do without one.
    const UniqueFd writer(::open(dir_.File("open.txt").c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer.IsValid());
    OwningStore store;
    std::int32_t counter = 0;
    ASSERT_TRUE(ReadDatabase(dir_.File("open.txt"), store, counter).opened);
    for (int i = 0; i < store.GetCount(); ++i) {
        EXPECT_FALSE(store.GetAt(i)->KeptInFile()) << "the file could change under it";
    }
    EXPECT_EQ(ReadInPieces(dir_.File("open.txt"), "", 2), leased);
    EXPECT_EQ(ReadInPieces(dir_.File("open.txt"), "", 1), leased);
}
