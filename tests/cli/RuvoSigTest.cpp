/*
 * Runs the built ruvo-sig as a process in a temporary folder and holds its output, messages and
 * exit status against expected text or against files that the core functions write from the same
 * input. Each test puts its own samples and databases there, built with EntryCode, PeBuilder or
 * plain text. Where the core is the yardstick, a store is filled by ReadLikeTheOrganizer and must
 * give the same bytes as the command.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/SampleFolderRun.h"
#include "interchange/ImportPage.h"
#include "interchange/WriteExport.h"
#include "store/DatabaseReader.h"
#include "store/DatabaseWriter.h"
#include "store/OwningStore.h"
#include "store/RecordSortKeys.h"
#include "support/PeBuilder.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/UniformCodeModel.h"

namespace {

const char kFirstDb[] =
    "[Zeta]\nsignature = e8 00\nep_only = true\n\n"
    "[Alpha]\nsignature = 60 E8 ?? ??\nep_only = false\n\n"
    "[No flag]\nsignature = 90\n\n";
// Alpha again has Alpha's signature in lower case and so is a duplicate of it when both files are
// read. Beta uses CR LF and writes its flag as 1, forms the reader takes as well.
const char kSecondDb[] =
    "[Alpha again]\nsignature = 60 e8 ?? ??\nep_only = true\n\n"
    "[Beta]\r\nsignature = 55 8B EC\r\nep_only = 1\r\n\r\n";

// A PE file whose entry point (RVA 0x1000, file offset 0x400) holds `hex`.
std::string EntryCode(PeBuilder builder, const std::string& hex) {
    // The builder comes by value, so a caller can set more on it first, such as the machine.
    return builder.EntryPoint(0x1000)
        .Section(0x1000, 0x1000, 0x400)
        .Bytes(0x400, HexBytes(hex))
        .MinimumSize(0x600)
        .Build();
}

class RuvoSig : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments) {
        // The folder is the working directory, so names in arguments and in expected messages stay
        // short and the same on every run.
        return RunProcess(RUVO_SIG_PATH, arguments, dir_.Path());
    }

    std::string Path(const std::string& name) const { return dir_.File(name); }

    // The store the organizer holds after reading the files in turn.
    struct OrganizerStore {
        OwningStore store;
    };

    void ReadLikeTheOrganizer(SignatureStore& store, const std::vector<std::string>& paths) {
        CurrentDirectory inDir(dir_.Path());
        for (const std::string& path : paths) {
            // Numbering goes on from what the earlier files left: with two records stored, the
            // next file's counter starts at 2.
            std::int32_t counter = store.GetCount();
            ReadDatabase(path, store, counter);
        }
    }

    TempDir dir_;
};

TEST_F(RuvoSig, MergeWritesWhatTheOrganizerSaves) {
    WriteFile(Path("one.txt"), kFirstDb);
    WriteFile(Path("two.txt"), kSecondDb);
    const ProcessResult toFile =
        Run({"merge", "-o", "out.txt", "--reject", "rejects.txt", "one.txt", "two.txt"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // Read are Zeta, Alpha, Alpha again and Beta, four; Alpha again is the duplicate dropped, and
    // No flag, which has no ep_only line, counts as rejected, not as read.
    EXPECT_EQ(toFile.err, "merge: 4 records read, 1 duplicates dropped, 1 records rejected\n");
    EXPECT_EQ(ReadFile(Path("rejects.txt")), "[No flag]\r\nsignature = 90\r\n\r\n");
    EXPECT_FALSE(FileExists(Path("one.BAK"))) << "no backup copies";

    OrganizerStore organizer;
    ReadLikeTheOrganizer(organizer.store, {Path("one.txt"), Path("two.txt")});
    ASSERT_TRUE(SaveDatabase(Path("organizer.txt"), organizer.store));
    EXPECT_EQ(ReadFile(Path("out.txt")), ReadFile(Path("organizer.txt")));

    const ProcessResult toStdout = Run({"merge", "one.txt", "two.txt"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, ReadFile(Path("organizer.txt")));

    // Every order the list's headers give, by the name --sort takes.
    for (const RecordSortKeyEntry& entry : RecordSortKeys()) {
        const ProcessResult sorted =
            Run({"merge", "--sort", std::string(entry.name), "one.txt", "two.txt"});
        // From the order of a fresh read, as ruvo-sig starts.
        SortStore(organizer.store, RecordSortKey::Signature);
        SortStore(organizer.store, entry.key);
        ASSERT_TRUE(SaveDatabase(Path("sorted.txt"), organizer.store));
        EXPECT_EQ(sorted.out, ReadFile(Path("sorted.txt"))) << entry.name;
    }
}

// Two families in one folder give a record each, titled with its group's
// number, and each group's files are named.
TEST_F(RuvoSig, MakeSplitGivesARecordAFamily) {
    std::filesystem::create_directories(Path("mixed"));
    WriteFile(Path("mixed/a.exe"), EntryCode(PeBuilder(), "60 BE 00 60 40 00 8D BE 00 B0 FF FF"));
    WriteFile(Path("mixed/b.exe"), EntryCode(PeBuilder(), "60 BE 00 60 40 00 8D BE 00 B0 FF 57"));
    WriteFile(Path("mixed/c.exe"), EntryCode(PeBuilder(), "55 8B EC 83 EC 44 56 FF 15 58 21 41"));
    WriteFile(Path("mixed/d.exe"), EntryCode(PeBuilder(), "60 BE 00 60 40 00 8D BE 00 A0 FF FF"));
    WriteFile(Path("mixed/e.exe"), EntryCode(PeBuilder(), "55 8B EC 83 EC 44 56 FF 15 58 21 41"));
    const ProcessResult split =
        Run({"make", "--ep", "--length", "12", "--split", "--title", "Pack", "mixed"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out,
              "[Pack (group 1)]\r\nsignature = 60 BE 00 60 40 00 8D BE 00 ?0 FF ??\r\n"
              "ep_only = true\r\n\r\n"
              "[Pack (group 2)]\r\nsignature = 55 8B EC 83 EC 44 56 FF 15 58 21 41\r\n"
              "ep_only = true\r\n\r\n");
    EXPECT_NE(split.err.find("make: group 1 of 2, 3 files: a.exe b.exe d.exe\n"), std::string::npos)
        << split.err;
    EXPECT_NE(split.err.find("make: group 2 of 2, 2 files: c.exe e.exe\n"), std::string::npos)
        << split.err;
    // Generalised, two builds of one packer are one family whose addresses are wild.
    std::filesystem::create_directories(Path("builds"));
    WriteFile(Path("builds/a.exe"),
              EntryCode(PeBuilder(), "60 BE 00 60 40 00 8D BE 00 B0 FF FF 57"));
    WriteFile(Path("builds/b.exe"),
              EntryCode(PeBuilder(), "60 BE 00 80 45 00 8D BE 00 90 FA FF 57"));
    // The 13 bytes are four instructions: 60, BE with a four-byte operand, 8D BE with a four-byte
    // operand, and 57. The operands become wild, and with them gone a and b are equal, so one
    // family comes out and, without --title, just its pattern.
    const ProcessResult generalised =
        Run({"make", "--ep", "--length", "13", "--generalize", "--split", "builds"});
    EXPECT_EQ(generalised.status, 0) << generalised.err;
    EXPECT_EQ(generalised.out, "60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ?? 57\n");

    // Set side by side, 60 BE and 55 8B, and so on to the end, share no hex digit in any place, so
    // all 12 bytes would be wild and the command fails instead.
    const ProcessResult blurred = Run({"make", "--ep", "--length", "12", "mixed"});
    EXPECT_EQ(blurred.status, 1) << "without --split the families blur into wildcards";
    EXPECT_NE(blurred.err.find("or --split them."), std::string::npos) << blurred.err;
}

TEST_F(RuvoSig, MakeShortestCutsToTheFirstLengthNoCleanFileHolds) {
    std::filesystem::create_directories(Path("samples"));
    std::filesystem::create_directories(Path("clean"));
    WriteFile(Path("samples/a.exe"), EntryCode(PeBuilder(), "55 8B EC 6A FF 11 22 33 44"));
    WriteFile(Path("samples/b.exe"), EntryCode(PeBuilder(), "55 8B EC 6A 0F 11 22 33 44"));
    WriteFile(Path("clean/c.exe"), EntryCode(PeBuilder(), "55 8B EC 6A 1F 11 00"));
    WriteFile(Path("clean/d.exe"), EntryCode(PeBuilder(), "55 8B EC 00"));
    // c.exe agrees with the pattern through 6 bytes, as 1F fits ?F, and has 00 where 22 is wanted;
    // d.exe agrees through 3. So two files match up to length 3, one up to 6 and none from 7.
    const std::string curve = "make: clean hits by length in bytes: 1-3:2 4-6:1 7-9:0\n";
    // The expected figures count 4 bits for a fixed hex digit and none for a ?. Seven bytes have
    // 14 digits, one of them wild: 13 * 4 = 52. A floor of 60 needs an eighth byte, 15 * 4; all
    // nine give only 17 * 4 = 68, short of 100, so the whole pattern is printed with a note.
    const UniformCodeModel uniform(Path("uniform.model"));
    const struct {
        std::vector<std::string> extra;
        std::string out;
        std::string said;
    } cases[] = {
        {{},
         "55 8B EC 6A ?F 11 22\n",
         "make: the shortest signature that matches no clean file: 52.0 bits, 0 clean files\n"},
        {{"--min-bits", "60"},
         "55 8B EC 6A ?F 11 22 33\n",
         "make: the shortest signature that matches no clean file: 60.0 bits, 0 clean files\n"},
        {{"--min-bits", "100"},
         "55 8B EC 6A ?F 11 22 33 44\n",
         "make: no beginning of the signature both carries 100 bits and matches no clean file; "
         "the whole signature: 68.0 bits, 0 clean files\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"make",    "--ep",  "--length",  "9",
                                              "--clean", "clean", "--shortest"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        arguments.push_back("samples");
        const ProcessResult made = Run(arguments);
        EXPECT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.out, c.out);
        EXPECT_EQ(made.err, curve + c.said);
    }
    EXPECT_EQ(Run({"make", "--ep", "--length", "9", "--shortest", "samples"}).status, 2)
        << "--shortest needs a clean folder";
    EXPECT_EQ(Run({"make", "--ep", "--length", "9", "--min-bits", "8", "samples"}).status, 2)
        << "--min-bits only goes with --shortest";
    // A mistake in the options ends with 2; here the options are right but the work cannot be
    // done, so the status is 1 and no uncut signature is printed.
    const ProcessResult unread =
        Run({"make", "--ep", "--length", "9", "--clean", "no-such", "--shortest", "samples"});
    EXPECT_EQ(unread.status, 1) << "a clean file not read is a cut not checked";
    EXPECT_TRUE(unread.out.empty());
    EXPECT_NE(unread.err.find("1 clean file could not be read, so the signature was not cut; "
                              "make it readable or leave it out."),
              std::string::npos)
        << unread.err;
}

TEST_F(RuvoSig, MakePrintsThePatternOrTheRecord) {
    std::filesystem::create_directory(Path("samples"));
    // The programs differ only in the fifth byte, FF against 0F, which gives ?F, and then hold
    // zeros, where the automatic length stops.
    for (const auto& [name, code] : std::vector<std::pair<std::string, std::string>>{
             {"a.exe", "55 8B EC 6A FF 00 00 00 00 00 00 00 00 00 00 00 00 00"},
             {"b.exe", "55 8B EC 6A 0F 00 00 00 00 00 00 00 00 00 00 00 00 00"}}) {
        WriteFile(Path("samples/" + name), PeBuilder()
                                               .EntryPoint(0x1000)
                                               .Section(0x1000, 0x1000, 0x400)
                                               .Bytes(0x400, HexBytes(code))
                                               .MinimumSize(0x600)
                                               .Build());
    }
    WriteFile(Path("samples/notes.txt"), "MZ, but too short for a PE file");

    SignatureSampler sampler;
    SampleRunRequest request;
    request.folder = Path("samples");
    RunSampleFolder(sampler, request);
    // The sampler's text ends in a blank, which make does not print.
    ASSERT_EQ(sampler.CurrentText(), "55 8B EC 6A ?F ");

    const ProcessResult pattern = Run({"make", "--ep", "--auto", "samples"});
    EXPECT_EQ(pattern.status, 0) << pattern.err;
    EXPECT_EQ(pattern.out, "55 8B EC 6A ?F\n") << "as the record stores it";
    EXPECT_NE(pattern.err.find("notes.txt"), std::string::npos)
        << "files that are not PE are named";

    // The blanks around the title are dropped, and the anchor and shift go behind it on the title
    // line as a hint; --ep makes ep_only true.
    const ProcessResult record = Run({"make", "--ep", "--auto", "--title", " Foo 1.0 ", "--anchor",
                                      "$EP_WIN", "--shift", "10", "samples"});
    EXPECT_EQ(record.status, 0) << record.err;
    EXPECT_EQ(record.out,
              "[Foo 1.0] // Hint = $EP_WIN + $10\r\nsignature = 55 8B EC 6A ?F\r\nep_only = "
              "true\r\n\r\n");

    // At offset 0 the two programs and notes.txt all begin with the letters MZ, so both bytes stay
    // fixed at 4D 5A. Sampling by offset, unlike --ep, makes ep_only false.
    const ProcessResult byOffset =
        Run({"make", "--offset", "0", "--length-hex", "2", "--title", "X", "samples"});
    EXPECT_EQ(byOffset.out, "[X]\r\nsignature = 4D 5A\r\nep_only = false\r\n\r\n")
        << "the text file is sampled too in Offset mode";

    std::filesystem::create_directory(Path("unrelated"));
    WriteFile(Path("unrelated/a"), std::string("\x01\x23", 2));
    WriteFile(Path("unrelated/b"), std::string("\xFE\xDC", 2));
    for (const bool titled : {false, true}) {
        std::vector<std::string> arguments = {"make", "--offset", "0", "--length", "2"};
        if (titled) {
            arguments.insert(arguments.end(), {"--title", "Any"});
        }
        arguments.push_back("unrelated");
        const ProcessResult useless = Run(arguments);
        EXPECT_EQ(useless.status, 1) << titled;
        EXPECT_EQ(useless.out, "") << titled;
        EXPECT_NE(useless.err.find("only wildcards"), std::string::npos) << useless.err;
    }

    std::filesystem::create_directory(Path("empty"));
    const ProcessResult nothing = Run({"make", "--ep", "--length", "4", "empty"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.out, "");
}

TEST_F(RuvoSig, SmallCommandsPrintTheCoreResults) {
    EXPECT_EQ(Run({"convert", "60E8....5D", "8B4"}).out, "60 E8 ?? ?? 5D \n8B 4? \n");
    EXPECT_EQ(Run({"convert", "E8 00\t00 5D"}).out, "E8 00 00 5D \n");
    EXPECT_EQ(Run({"convert", "60E8..\r\n..5D"}).out, "60 E8 ?? ?? 5D \n")
        << "as the window converts it";
    // A row has room for 16 bytes of three characters, 48 in all: four bytes take 12, and 36
    // blanks fill the rest before the text column.
    EXPECT_EQ(Run({"dump", "4D 5A 00 FF "}).out,
              "4D 5A 00 FF " + std::string(36, ' ') + "  MZ..\n");
    EXPECT_EQ(Run({"diff", "8B 41", "8D 41 90"}).out,
              "Dec\tHex\tFirst\tSecond\t*\tASCII 1\tASCII 2\tMerge\tASCII 3\n"
              "    1\t0001\t8B\t8D\t*\t\x8B\t\x8D\t8?\t.\n"
              "    2\t0002\t41\t41\t\tA\tA\t41\tA\n"
              "    3\t0003\t\t90\t*\t\t\x90\t??\t.\n"
              "merge = 8? 41 ??\n");

    WriteFile(
        Path("prog.exe"),
        PeBuilder().EntryPoint(0x1010).Section(0x1000, 0x1000, 0x400).MinimumSize(0x600).Build());
    WriteFile(Path("text.txt"), "hello");
    // RVA 0x1010 lies 0x10 into the section that begins at offset 0x400, so 0x410. The next run's
    // address 401020 less the image base 0x400000 is RVA 0x1020, hence 0x420; with more than one
    // file each line names its file.
    EXPECT_EQ(Run({"offset", "prog.exe"}).out, "00000410\n");
    EXPECT_EQ(Run({"offset", "--va", "401020", "prog.exe", "prog.exe"}).out,
              "00000420  prog.exe\n00000420  prog.exe\n");
    // A file that is not a PE costs the run its zero status but does not stop it: prog.exe is
    // still answered.
    const ProcessResult notPe = Run({"offset", "text.txt", "prog.exe"});
    EXPECT_EQ(notPe.status, 1);
    EXPECT_EQ(notPe.out, "00000410  prog.exe\n");
    EXPECT_NE(notPe.err.find("ruvo-sig: 'text.txt' is not a PE file"), std::string::npos);
}

TEST_F(RuvoSig, SixtyFourBitAddressesAndFilesPastFourGibibytes) {
    std::filesystem::create_directory(Path("samples"));
    WriteFile(Path("samples/pe64.exe"), PeBuilder()
                                            .Pe32Plus(0x140000000)
                                            .EntryPoint(0x1000)
                                            .Section(0x1000, 0x1000, 0x400)
                                            .Bytes(0x410, HexBytes("48 83 EC 28 E8"))
                                            .MinimumSize(0x800)
                                            .Build());
    // 0x140001010 less the base 0x140000000 is RVA 0x1010, offset 0x410, where the five bytes lie.
    // The address is read as hex with or without 0x.
    EXPECT_EQ(Run({"offset", "--va", "140001010", "samples/pe64.exe"}).out, "00000410\n");
    EXPECT_EQ(Run({"make", "--va", "0x140001010", "--length", "5", "samples"}).out,
              "48 83 EC 28 E8\n");
    // The first address is RVA 0x9000, past the section. The second is RVA 0x1000001010, whose low
    // 32 bits are 0x1010 again, so arithmetic cut to 32 bits would find the code by mistake.
    for (const char* outside : {"140009000", "1140001010"}) {
        const ProcessResult nowhere = Run({"offset", "--va", outside, "samples/pe64.exe"});
        EXPECT_EQ(nowhere.status, 1) << outside;
        EXPECT_EQ(nowhere.out, "") << outside;
        EXPECT_NE(nowhere.err.find("is not in the file"), std::string::npos) << nowhere.err;
        const ProcessResult made = Run({"make", "--va", outside, "--length", "5", "samples"});
        EXPECT_EQ(made.status, 1) << "the headers are no sample of " << outside;
        EXPECT_NE(made.err.find("pe64.exe holds nothing at that virtual address, left out"),
                  std::string::npos)
            << made.err;
    }

    // 2731 bytes are written in 2731 * 3 - 1 = 8192 characters. A longer request is cut with a
    // message.
    const ProcessResult capped =
        Run({"make", "--offset", "0", "--length", "5000", "--title", "Long", "samples"});
    EXPECT_NE(capped.err.find("the length 5000 is more than a record's signature holds; capped "
                              "at 2731 bytes"),
              std::string::npos)
        << capped.err;
    EXPECT_NE(capped.out.find("signature = 4D 5A"), std::string::npos);

    // The headers are read from the first bytes whatever the size (sparse, so cheap).
    std::filesystem::create_directory(Path("big"));
    WriteFile(Path("big/huge.exe"), EntryCode(PeBuilder(), "55 8B EC 6A FF"));
    // The size is 4 GiB + 0x100, which 32 bits would hold as 0x100, less than the code's offset
    // 0x400; a size kept that way would put the entry point outside the file.
    std::filesystem::resize_file(Path("big/huge.exe"), (std::uintmax_t{1} << 32) + 0x100);
    EXPECT_EQ(Run({"offset", "big/huge.exe"}).out, "00000400\n");
    EXPECT_EQ(Run({"make", "--ep", "--length", "5", "big"}).out, "55 8B EC 6A FF\n");
}

TEST_F(RuvoSig, MakeGeneralizesOperandsAndSaysWhereItCannot) {
    std::filesystem::create_directory(Path("upx"));
    WriteFile(Path("upx/a.exe"), EntryCode(PeBuilder(), "60 BE 00 60 40 00 8D BE 00 B0 FF FF 57"));
    const ProcessResult made = Run({"make", "--ep", "--length", "13", "--generalize", "upx"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ?? 57\n");

    std::filesystem::create_directory(Path("arm"));
    // For a machine the decoder does not know, the bytes are printed as they were read and a
    // message names the file.
    WriteFile(Path("arm/a.exe"), EntryCode(PeBuilder().Machine(0xAA64), "FD 7B BF A9 FD 03 00 91"));
    const ProcessResult arm = Run({"make", "--ep", "--length", "8", "--generalize", "arm"});
    EXPECT_EQ(arm.out, "FD 7B BF A9 FD 03 00 91\n");
    EXPECT_NE(arm.err.find("a.exe: not generalised, only x86 and x86-64 code is decoded"),
              std::string::npos)
        << arm.err;
}

// A made record as long as a record holds is read back whole, and matches its sample.
TEST_F(RuvoSig, TheLongestMadeRecordSurvivesARoundTrip) {
    std::filesystem::create_directory(Path("samples"));
    std::string bytes;
    for (int i = 0; i < 0x1000; ++i) {
        // 7 is odd, so i * 7 + 1 runs through all 256 byte values, 0 included, before it repeats.
        bytes.push_back(static_cast<char>(i * 7 + 1));
    }
    WriteFile(Path("samples/a.bin"), bytes);
    // 2727 bytes take 2727 * 3 - 1 = 8180 characters, and with "signature = " before them the line
    // is 8192 long. A reader that cut it would change the record or lose it.
    const ProcessResult made =
        Run({"make", "--offset", "0", "--length", "2727", "--title", "Long", "samples"});
    ASSERT_EQ(made.status, 0) << made.err;
    WriteFile(Path("made.txt"), made.out);
    const ProcessResult merged = Run({"merge", "made.txt"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "merge: 1 records read, 0 duplicates dropped, 0 records rejected\n");
    const ProcessResult scanned = Run({"scan", "made.txt", "--", "samples/a.bin"});
    EXPECT_EQ(scanned.out, "samples/a.bin\t1\t[Long]\n") << "the record matches its sample";
}

TEST_F(RuvoSig, ExportAndImportMatchTheCore) {
    WriteFile(Path("one.txt"), kFirstDb);
    std::filesystem::create_directory(Path("out"));
    // The command writes KV.TXT.SIGZ into out and the core writes one of the same name into the
    // test's folder, so neither overwrites the other before the bytes are compared.
    ASSERT_EQ(Run({"export", "--format", "kv", "-C", "out", "one.txt"}).status, 0);
    OrganizerStore organizer;
    ReadLikeTheOrganizer(organizer.store, {Path("one.txt")});
    ASSERT_TRUE(WriteExport(ExportFormat::Kv, organizer.store, dir_.Path()));
    EXPECT_EQ(ReadFile(Path("out/KV.TXT.SIGZ")), ReadFile(Path("KV.TXT.SIGZ")));

    std::filesystem::create_directory(Path("site"));
    // The title's brackets are written as HTML character references and the gap holds a
    // non-breaking space, so the page yields its record only once these are decoded.
    WriteFile(Path("site/a.php"), "&#91;Page&#93;\nsignature = 60&nbsp; E8\nep_only = true\n");
    WriteFile(Path("page.htm"), "&#91;Other&#93;\nsignature = 61\nep_only = false\n");
    const ProcessResult imported =
        Run({"import", "--into", "one.txt", "-o", "merged.txt", "site", "page.htm"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The core calls follow the command line: a folder goes to ImportSavedSite, a page to
    // ImportPage, in that order, each numbering on from the store's count.
    std::int32_t counter = organizer.store.GetCount();
    ImportSavedSite(organizer.store, counter, Path("site"));
    counter = organizer.store.GetCount();
    ImportPage(organizer.store, counter, Path("page.htm"));
    ASSERT_TRUE(SaveDatabase(Path("expected.txt"), organizer.store));
    EXPECT_EQ(ReadFile(Path("merged.txt")), ReadFile(Path("expected.txt")));
}

TEST_F(RuvoSig, YaraRulesAreImportedAndTheExportReadsBack) {
    WriteFile(Path("one.txt"), kFirstDb);
    ASSERT_EQ(Run({"export", "--format", "yara", "-o", "one.yar", "one.txt"}).status, 0);
    WriteFile(Path("more.yar"),
              "rule Words { strings: $a = \"text\" condition: $a }\n"
              "rule Bytes { strings: $a = { 70 [2] 7? } condition: $a at entrypoint }\n");
    const ProcessResult imported = Run({"import", "--format", "yara", "-o", "back.txt", "one.yar"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The record one.txt leaves unread is not exported either.
    const std::string original = Run({"dump-db", "one.txt"}).out;
    EXPECT_EQ(Run({"dump-db", "back.txt"}).out, original.substr(0, original.find("# not read")));

    const ProcessResult more =
        Run({"import", "--format", "yara", "--into", "back.txt", "-o", "more.txt", "more.yar"});
    // A refused rule is reported and counted but does not fail the import, as the file itself
    // parses.
    ASSERT_EQ(more.status, 0) << more.err;
    EXPECT_EQ(more.err,
              "import: more.yar:1:1: rule Words refused: $a is a text string\n"
              "import: 1 rules imported, 1 refused; 1 records added, 0 duplicates dropped\n");
    EXPECT_NE(
        ReadFile(Path("more.txt")).find("[Bytes]\r\nsignature = 70 ?? ?? 7?\r\nep_only = true"),
        std::string::npos);

    // The condition names $b, at column 42, but only $a is defined. One such file stops the whole
    // import: one.yar can be read, yet no output is written.
    WriteFile(Path("broken.yar"), "rule A { strings: $a = { 01 } condition: $b }\n");
    const ProcessResult broken =
        Run({"import", "--format", "yara", "-o", "none.txt", "one.yar", "broken.yar"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err,
              "ruvo-sig: 'broken.yar':1:42: undefined string \"$b\"; nothing was imported from it, "
              "nothing written.\n");
    EXPECT_FALSE(std::filesystem::exists(Path("none.txt")));
}

TEST_F(RuvoSig, BadInputAndUsage) {
    WriteFile(Path("one.txt"), kFirstDb);
    std::filesystem::create_directory(Path("folder"));
    // Status 2 stands for a command line that cannot be used, such as an unknown command, option
    // value or address; 1 for one that is understood but fails on its input, such as a missing
    // file, a folder where a database is wanted, or text that does not convert.
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"merge", "-o", "out.txt", "one.txt", "missing.txt"}, 1},
        {{"merge", "-o", "out.txt", "folder"}, 1},
        {{"merge", "-o", "no-such-folder/out.txt", "one.txt"}, 1},
        {{"merge", "-o", "folder", "one.txt"}, 1},
        {{"export", "--format", "dnl", "-C", "no-such-folder", "one.txt"}, 1},
        {{"import", "-o", "out.txt", "missing.php"}, 1},
        {{"import", "-o", "out.txt", "--into", "missing.txt", "folder"}, 1},
        {{"offset", "missing.exe"}, 1},
        {{"offset", "folder"}, 1},
        {{"make", "--ep", "--auto", "one.txt"}, 1},
        {{"make", "--va", "12XZ", "--auto", "folder"}, 2},
        {{"make", "--va", "401000", "--length", "ten", "folder"}, 2},
        {{"make", "--ep", "--va", "401000", "--auto", "folder"}, 2},
        {{"make", "--ep", "folder"}, 2},
        {{"make", "--ep", "--auto", "--anchor", "$PREV", "folder"}, 2},
        {{"make", "--ep", "--auto", "--title", "T", "--anchor", "$NOPE", "folder"}, 2},
        {{"export", "--format", "fenwick", "one.txt"}, 2},
        {{"merge", "--sort", "colour", "one.txt"}, 2},
        {{"convert", ""}, 1},
        {{"convert", "60 E8 G0"}, 1},
        {{"frobnicate"}, 2},
        {{}, 2},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& argument : c.arguments) {
            line += argument + " ";
        }
        const ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << line << "\n" << result.err;
        // rfind with position 0 looks only at the start, so the message must begin with the
        // program's name.
        EXPECT_EQ(result.err.rfind("ruvo-sig: ", 0), 0u) << line << "\n" << result.err;
        EXPECT_EQ(result.out, "") << line;
        EXPECT_FALSE(FileExists(Path("out.txt"))) << line << ": nothing partial is written";
    }
    EXPECT_EQ(Run({"--version"}).out, std::string("ruvo-sig ") + RUVO_VERSION + "\n");
    EXPECT_EQ(Run({"make", "--help"}).status, 0);
}

}  // namespace
