/*
 * Runs the ruvo-sig program as a child process and checks what a caller sees of its make, export,
 * scan, lint and test commands: exit status, standard output and standard error. A test writes its
 * databases and sample files into a temporary folder, starts the program there, and compares the
 * text or the parsed JSON lines. Outputs of one run often feed the next, so the order of the steps
 * inside a test matters: made records are exported and scanned, and scan lines are read back by
 * test. Across the cases status 0 means the command did its work, 1 that an input could not be
 * used or a finding reached the limit, and 2 that the arguments were wrong.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quality/ActiveCodeModel.h"
#include "support/PeBuilder.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/UniformCodeModel.h"
#include "support/YaraRuntime.h"

namespace {

// Splits at line feeds with getline, so the line feed that ends the text adds no empty last line,
// while a blank line in the middle is kept: "a\n\nb\n" gives "a", "" and "b". Empty text gives no
// lines at all, which is why callers assert the size before they index.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Builds a small PE image whose entry point starts with the given hex bytes. The section ties
// address 0x1000 to file offset 0x400, so bytes written at 0x400 are the ones at entry point
// 0x1000. Records with ep_only = true are tested against them; the image's own leading "MZ" is
// what the anywhere-records find.
std::string Pe(const std::string& codeAtEntry) {
    return PeBuilder()
        .EntryPoint(0x1000)
        .Section(0x1000, 0x1000, 0x400)
        .Bytes(0x400, HexBytes(codeAtEntry))
        .MinimumSize(0x600)
        .Build();
}

// Each test gets a fresh fixture and so a folder of its own. The program runs with that folder as
// its working directory, so a bare name in the arguments and a name given to Path or Put mean the
// same file, and relative paths come back in the output as they were given.
class RuvoSigScan : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments) {
        return RunProcess(RUVO_SIG_PATH, arguments, dir_.Path());
    }

    std::string Path(const std::string& name) const { return dir_.File(name); }

    // Creates the folders above the file first, so a test can name "samples/deep/s2.exe" without
    // preparing anything. For a bare name the parent is the temporary folder itself, which is
    // there already, and create_directories then does nothing.
    void Put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        WriteFile(Path(name), bytes);
    }

    TempDir dir_;
};

// Signatures made from samples, exported as YARA rules: YARA itself finds
// each sample's own rule in it, and scan names each sample's record.
TEST_F(RuvoSigScan, MadeSignaturesExportAsRulesThatMatchTheirSamples) {
    // The two samples of a family differ in a single byte: the fifth for Aurel (FF or 0F), the
    // eighth for Cobalt (81 or 83), the seventh for Ember (90 or 91). A signature that finds both
    // must leave that byte open and still be distinct from the other families.
    const std::vector<std::pair<std::string, std::vector<std::string>>> families = {
        {"Aurel", {"55 8B EC 6A FF 68 10 20", "55 8B EC 6A 0F 68 10 20"}},
        {"Cobalt", {"60 E8 00 00 00 00 5D 81", "60 E8 00 00 00 00 5D 83"}},
        {"Ember", {"EB 10 90 90 4D 5A 90 00", "EB 10 90 90 4D 5A 91 00"}},
    };
    std::string database;
    for (const auto& [family, codes] : families) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            Put(family + "/" + std::to_string(i) + ".exe", Pe(codes[i]));
        }
        // One make run per family folder prints that family's record. Appending the outputs in
        // this order decides the record numbers in made.txt: Aurel 1, Cobalt 2, Ember 3.
        const ProcessResult made =
            Run({"make", "--ep", "--length", "8", "--title", family + " 1.0", family});
        ASSERT_EQ(made.status, 0) << made.err;
        database += made.out;
    }
    WriteFile(Path("made.txt"), database);

    const ProcessResult exported =
        Run({"export", "--format", "yara", "-o", "rules.yar", "made.txt"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err,
              "export: 3 rules written, 0 records with no valid signature written "
              "as comments\n");
    const CompiledYara yara(ReadFile(Path("rules.yar")));
    ASSERT_EQ(yara.Errors(), 0) << ::testing::PrintToString(yara.Messages());
    // YARA reports a match by rule identifier, which need not look like the title, so the title is
    // looked up through the rule's metadata. at() throws when a rule carries no title, which fails
    // the test.
    std::map<std::string, std::string> ruleTitle;
    for (const CompiledYara::Rule& rule : yara.Rules()) {
        ruleTitle[rule.identifier] = rule.meta.at("title");
    }

    // Without -r only files directly in "." are scanned, and these are the database and the rules,
    // not the samples. The same command with -r goes down into the family folders.
    const ProcessResult scanned = Run({"scan", "made.txt", "--", "."});
    ASSERT_EQ(scanned.status, 0) << scanned.err;
    const ProcessResult recursive = Run({"scan", "-r", "made.txt", "--", "."});
    std::vector<std::string> expected;
    for (const auto& [family, codes] : families) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::string file = family + "/" + std::to_string(i) + ".exe";
            const std::string bytes = ReadFile(Path(file));
            const std::vector<std::string> matching =
                yara.Matching({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
            // Exactly one rule may match: none would mean the open byte was lost, two that a
            // signature is loose enough to take in another family.
            ASSERT_EQ(matching.size(), 1u) << file;
            EXPECT_EQ(ruleTitle[matching[0]], "[" + family + " 1.0]");
        }
    }
    EXPECT_EQ(scanned.out, "") << "no sample lies directly in the folder";
    const std::vector<std::string> lines = Lines(recursive.out);
    // Three families with two samples each, one match per sample.
    ASSERT_EQ(lines.size(), 6u) << recursive.out << recursive.err;
    // A text line is path, record number and title with tabs between. Cutting at the last tab
    // leaves "./Aurel/0.exe\t1" on the left and "[Aurel 1.0]" on the right.
    EXPECT_EQ(lines[0].substr(0, lines[0].rfind('\t')), "./Aurel/0.exe\t1");
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1), "[Aurel 1.0]");
    EXPECT_EQ(lines[5].substr(lines[5].rfind('\t') + 1), "[Ember 1.0]");
}

// The database stores the title in single bytes, é as E9, while JSON needs Unicode, and the quotes
// inside the title must be escaped for the line to parse at all. The signature 4D 5A is the text
// "MZ": one.bin has it at the start, three.bin at offset 1, two.bin nowhere.
TEST_F(RuvoSigScan, JsonLinesParseAndCarryTheTitleAsUnicode) {
    WriteFile(Path("db.txt"), "[Caf\xE9 \"1\"]\nsignature = 4D 5A\nep_only = false\n\n");
    Put("files/one.bin", "MZ one");
    Put("files/two.bin", "no");
    Put("files/three.bin", "zMZ");
    const ProcessResult scanned = Run({"scan", "--json", "db.txt", "--", "files"});
    ASSERT_EQ(scanned.status, 0) << scanned.err;
    EXPECT_EQ(scanned.err,
              "scan: 3 files, 2 matches, 0 files not read; 1 records loaded, 0 rejected\n");
    std::vector<std::string> lines = Lines(scanned.out);
    // Two match lines and the summary.
    ASSERT_EQ(lines.size(), 3u);
    // The last line is the summary, in the figures standard error states.
    const QJsonObject summary =
        QJsonDocument::fromJson(QByteArray::fromStdString(lines.back()))["summary"].toObject();
    EXPECT_EQ(summary["files"].toInt(), 3);
    EXPECT_EQ(summary["matches"].toInt(), 2);
    EXPECT_EQ(summary["not_read"].toInt(), 0);
    EXPECT_EQ(summary["records_loaded"].toInt(), 1);
    EXPECT_EQ(summary["rejected"].toInt(), 0);
    // The count of fields is checked too, so a field added to the summary shows up here and not
    // only in programs that read it.
    EXPECT_EQ(summary.size(), 5);
    // The text form ends with the same line when asked.
    const std::vector<std::string> textLines =
        Lines(Run({"scan", "--summary-line", "db.txt", "--", "files"}).out);
    ASSERT_EQ(textLines.size(), 3u);
    EXPECT_EQ(textLines.back(), lines.back());
    // What is left after the summary is taken off are match lines only, which the loop can treat
    // alike.
    lines.pop_back();
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        const QJsonObject match = document.object();
        paths.push_back(match["path"].toString().toStdString());
        EXPECT_EQ(match["number"].toInt(), 1);
        EXPECT_EQ(match["title"].toString(), QString::fromUtf8("[Caf\xC3\xA9 \"1\"]"));
    }
    // Matches come in path order; "files/two.bin" would sort last but has no match and so no line.
    EXPECT_EQ(paths, (std::vector<std::string>{"files/one.bin", "files/three.bin"}));
}

// Nothing stops a scan: unreadable entries are named and counted, files of
// any shape are read, and no entry point means only anywhere-records match.
TEST_F(RuvoSigScan, BadFilesAreCountedAndNothingStops) {
    // The records are numbered 1 to 3 in this order. "6 E8" is not a valid signature, yet its
    // record still counts among the 3 loaded; it just matches nothing.
    WriteFile(Path("db.txt"),
              "[Entry]\nsignature = 60 E8\nep_only = true\n\n"
              "[Anywhere]\nsignature = 4D 5A\nep_only = false\n\n"
              "[Broken]\nsignature = 6 E8\nep_only = false\n\n");
    Put("in/empty", "");
    // These are the characters "60 E8 MZ", not the bytes 60 E8, so only the "MZ" in them can
    // match.
    Put("in/not-pe", "60 E8 MZ");
    // Cut at 0x90, the file ends long before offset 0x400, where the entry code would be. Its
    // leading "MZ" still matches the anywhere-record, and the entry record must stay silent.
    Put("in/truncated-pe", Pe("60 E8 00").substr(0, 0x90));
    Put("in/whole-pe", Pe("60 E8 00"));
    ::mkfifo(Path("in/pipe").c_str(), 0600);
    // The link's target is never created, so looking through it fails with "No such file or
    // directory".
    std::filesystem::create_symlink(Path("gone"), Path("in/dangling"));
    { std::ofstream sparse(Path("in/sparse")); }
    // Extends the empty file to 1 GiB without writing data. It reads as zeros and takes hardly any
    // disk space, but a scan has to get through its full length.
    ASSERT_EQ(::truncate(Path("in/sparse").c_str(), 1L << 30), 0);
    // Every thousandth file holds "MZ", which makes 20 matches (0, 1000, ... 19000) among 20000
    // files.
    for (int i = 0; i < 20000; ++i) {
        Put("many/" + std::to_string(i), i % 1000 == 0 ? "MZ" : "x");
    }

    const ProcessResult scanned =
        Run({"scan", "db.txt", "--", "in/empty", "in/not-pe", "in/truncated-pe", "in/whole-pe",
             "in/pipe", "in/dangling", "in/sparse", "missing", "many"});
    ASSERT_EQ(scanned.status, 1) << "'missing' is not there at all: " << scanned.err;
    // The whole output is compared, so the order is fixed as well: files in the order of the
    // arguments and, for in/whole-pe, record 2 before record 1.
    EXPECT_EQ(
        scanned.out,
        "in/not-pe\t2\t[Anywhere]\n"
        "in/truncated-pe\t2\t[Anywhere]\n"
        "in/whole-pe\t2\t[Anywhere]\n"
        "in/whole-pe\t1\t[Entry]\n" +
            [] {
                std::string lines;
                std::vector<std::string> names;
                for (int i = 0; i < 20000; i += 1000) {
                    names.push_back(std::to_string(i));
                }
                // The files of a folder are expected in the order of their names as text, not as
                // numbers: "0", "1000", "10000", "11000" and so on up to "19000", and only then
                // "2000".
                std::sort(names.begin(), names.end());
                for (const std::string& name : names) {
                    lines += "many/" + name + "\t2\t[Anywhere]\n";
                }
                return lines;
            }());
    EXPECT_NE(scanned.err.find("cannot read 'in/pipe': not a regular file"), std::string::npos);
    EXPECT_NE(scanned.err.find("cannot read 'in/dangling': No such file or directory"),
              std::string::npos);
    EXPECT_NE(scanned.err.find("cannot read 'missing'"), std::string::npos);
    // Eight paths are named singly and "many" adds 20000, hence 20008 files. The matches are 1 + 1
    // + 2 for the three files in "in" and 20 from "many". Not read are the pipe, the dangling link
    // and "missing".
    EXPECT_NE(scanned.err.find("scan: 20008 files, 24 matches, 3 files not read; 3 records "
                               "loaded, 0 rejected"),
              std::string::npos)
        << scanned.err;

    // Paths must follow "--". Without it in/empty stands where a database is expected and no path
    // is given, which is a usage error.
    const ProcessResult usage = Run({"scan", "db.txt", "in/empty"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("DB... [-- PATH...]"), std::string::npos);
}

// Each PE file begins with "MZ", so the old database's [Plain MZ] hits all four files and every
// one of them counts as changed. In aurel.exe [Aurel] matches under both databases and is
// therefore not listed; tool.exe begins with 60 E8 00 like cobalt.exe and becomes the false
// positive.
TEST_F(RuvoSigScan, TestHitReportsHitsFalsePositivesAndChanges) {
    WriteFile(Path("old.txt"),
              "[Aurel]\nsignature = 55 8B EC\nep_only = true\n\n"
              "[Plain MZ]\nsignature = 4D 5A\nep_only = false\n\n");
    WriteFile(Path("new.txt"),
              "[Aurel]\nsignature = 55 8B EC\nep_only = true\n\n"
              "[Cobalt]\nsignature = 60 E8 00\nep_only = true\n\n"
              "[Nothing]\nsignature = 12 34 56\nep_only = false\n\n");
    Put("samples/aurel.exe", Pe("55 8B EC 6A"));
    Put("samples/cobalt.exe", Pe("60 E8 00 00"));
    Put("samples/unknown.exe", Pe("90 90"));
    Put("clean/tool.exe", Pe("60 E8 00 01"));

    const ProcessResult table = Run(
        {"test", "new.txt", "--samples", "samples", "--clean", "clean", "--baseline", "old.txt"});
    ASSERT_EQ(table.status, 0) << table.err;
    // The rows do not follow the record numbers: the record without hits comes first and the one
    // that also hits a clean file last.
    EXPECT_EQ(table.out,
              "number  samples    clean  title\n"
              "     3        0        0  [Nothing]\n"
              "     1        1        0  [Aurel]\n"
              "     2        1        1  [Cobalt]\n"
              "\n"
              "records that hit nothing: 1\n"
              "  3 [Nothing]\n"
              "records that hit clean files: 1\n"
              "  2 [Cobalt] (1 clean file)\n"
              "samples no record identifies: 1\n"
              "  samples/unknown.exe\n"
              "files identified otherwise than by old.txt: 4\n"
              "  samples/aurel.exe\n"
              "    - [Plain MZ]\n"
              "  samples/cobalt.exe\n"
              "    + [Cobalt]\n"
              "    - [Plain MZ]\n"
              "  samples/unknown.exe\n"
              "    - [Plain MZ]\n"
              "  clean/tool.exe\n"
              "    + [Cobalt]\n"
              "    - [Plain MZ]\n"
              "files not read: 0\n");

    const ProcessResult json = Run({"test", "--json", "new.txt", "--samples", "samples"});
    ASSERT_EQ(json.status, 0) << json.err;
    QJsonParseError error{};
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    EXPECT_EQ(report["records"].toArray().size(), 3);
    EXPECT_EQ(report["hit_nothing"].toArray().size(), 1);
    EXPECT_EQ(report["unidentified"].toArray()[0].toString(), "samples/unknown.exe");

    // A mistyped folder has to fail even when the other folder is good; a report with zero hits
    // would look like a good result.
    for (const std::vector<std::string>& folders :
         {std::vector<std::string>{"--samples", "mistyped"},
          std::vector<std::string>{"--samples", "samples", "--clean", "mistyped"}}) {
        std::vector<std::string> arguments = {"test", "new.txt"};
        arguments.insert(arguments.end(), folders.begin(), folders.end());
        const ProcessResult missing = Run(arguments);
        EXPECT_EQ(missing.status, 1) << "a folder that is not there was not tested";
        EXPECT_NE(missing.err.find("cannot read 'mistyped'"), std::string::npos) << missing.err;
    }
}

// lint gates a pipeline: its status says whether anything reached --fail-on.
TEST_F(RuvoSigScan, LintStatusFollowsTheWorstFindingAndFailOn) {
    WriteFile(Path("notes.txt"), "[Tail]\nsignature = 60 E8 00 00 11 22 ??\nep_only = true\n\n");
    WriteFile(Path("weak.txt"), "[Weak]\nsignature = 60 E8\nep_only = true\n\n");
    WriteFile(Path("broken.txt"), "[Broken]\nsignature = 60 E\nep_only = true\n\n");
    WriteFile(Path("unflagged.txt"), "[No flag]\nsignature = 60 E8 00 00 11\n\n");
    WriteFile(Path("twins.txt"),
              "[A]\nsignature = 55 8B EC 6A FF 68\nep_only = true\n\n"
              "[B]\nsignature = 55 8b ec 6a ff 68\nep_only = true\n\n");
    // Without --fail-on only errors give status 1, as broken.txt and unflagged.txt show. The open
    // byte at the end of notes.txt is a note, and the short signature of weak.txt and the twins
    // are warnings, so these files fail only when --fail-on names that level or a lower one. The
    // twins differ only in the case of their hex digits. A wrong level or no database at all is a
    // usage error, 2.
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"lint", "notes.txt"}, 0},
        {{"lint", "--fail-on", "warning", "notes.txt"}, 0},
        {{"lint", "--fail-on", "note", "notes.txt"}, 1},
        {{"lint", "weak.txt"}, 0},
        {{"lint", "--fail-on", "warning", "weak.txt"}, 1},
        {{"lint", "broken.txt"}, 1},
        {{"lint", "notes.txt", "weak.txt", "--fail-on", "warning"}, 1},
        {{"lint", "unflagged.txt"}, 1},
        {{"lint", "twins.txt"}, 0},
        {{"lint", "--fail-on", "warning", "twins.txt"}, 1},
        {{"lint", "--clean", "no-such-folder", "notes.txt"}, 1},
        {{"lint", "--fail-on", "bad", "notes.txt"}, 2},
        {{"lint"}, 2},
        {{"lint", "missing.txt"}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments).status, c.status) << c.arguments.back();
    }
    // The exact figures below hold only for a model in which every byte value is equally likely:
    // two fixed bytes give 2 * 8 = 16 bits, and 2^16 = 65536. The object is a named local so that
    // it lives until the test ends, past the runs that follow.
    const UniformCodeModel uniform(Path("uniform.model"));
    const ProcessResult weak = Run({"lint", "weak.txt"});
    EXPECT_EQ(weak.out,
              "warning weak #1 [Weak]: 16 bits of information (at least 32 wanted): even random "
              "bytes stand so at the entry point of one file in 65536\n");
    EXPECT_EQ(weak.err, "lint: 1 record, 0 errors, 1 warning, 0 notes\n");

    const ProcessResult rules = Run({"lint", "--list-rules"});
    EXPECT_EQ(rules.status, 0) << rules.err;
    EXPECT_EQ(rules.out.substr(0, rules.out.find('\n')),
              "bad-hint\terror\tthe title's hint reads back as no anchor or shift");
    // The line feed in front ties the search to the start of a line, so a rule whose name merely
    // ends in "weak" would not satisfy it.
    EXPECT_NE(rules.out.find("\nweak\twarning\t"), std::string::npos) << rules.out;
    EXPECT_NE(rules.out.find("\nclean-hits\terror\t"), std::string::npos) << rules.out;
}

// A compiler's start-up code is weak however many bytes it fixes; a damaged
// model file is named and the built-in model prices meanwhile.
TEST_F(RuvoSigScan, LintWeighsSignaturesAgainstRealCode) {
    // The first signature fixes seven bytes, 7 * 8 = 56 bits if bytes were random, well over the
    // 32 wanted. It must be reported all the same because common compilers begin programs that
    // way. The second one must draw no finding.
    WriteFile(Path("db.txt"),
              "[Start-up]\nsignature = 55 8B EC 6A FF 68 ?? ?? ?? ?? 68\nep_only = true\n\n"
              "[Packer]\nsignature = 60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ?? 57 83 CD FF EB\n"
              "ep_only = true\n\n");
    const ProcessResult linted = Run({"lint", "db.txt"});
    EXPECT_EQ(linted.status, 0) << linted.err;
    EXPECT_TRUE(linted.out.starts_with("warning weak #1 [Start-up]: ")) << linted.out;
    EXPECT_NE(linted.out.find("(56 if bytes were random; at least 32 wanted): the entry code of "
                              "common compilers begins so in about one program in "),
              std::string::npos)
        << linted.out;
    EXPECT_EQ(linted.out.find("#2"), std::string::npos) << linted.out;

    Put("damaged.model", "RUVO-CODE-MODEL\n\x01 not a model");
    // The child process takes the variable from this process's environment, where it would also
    // reach later tests. It is therefore removed directly after the run, before any check is made.
    setenv(kCodeModelVariable, Path("damaged.model").c_str(), 1);
    const ProcessResult refused = Run({"lint", "db.txt"});
    unsetenv(kCodeModelVariable);
    EXPECT_EQ(refused.status, 0) << refused.err;
    // Equal output shows that the refused model had no part in the prices. This needs the first
    // run to have been made before the variable was set.
    EXPECT_EQ(refused.out, linted.out);
    EXPECT_TRUE(refused.err.starts_with("ruvo-sig: the code model " + Path("damaged.model") +
                                        " (RUVO_CODE_MODEL) is refused, so the built-in one is "
                                        "used: its checksum does not match"))
        << refused.err;
}

// Every record gets a line with its bits, and a finding follows as a line of its own. Record 1 has
// two lines here because two clean files hold its bytes, a.bin at offset 1 and b.bin at the start;
// [Quiet] has one line without a "rule". A clean hit is an error, hence status 1.
TEST_F(RuvoSigScan, LintJsonLinesGiveEveryRecordsBitsAndTheCleanFilesItMatches) {
    WriteFile(Path("db.txt"),
              "[Caf\xE9]\nsignature = 4D 5A 90 00 03 00\nep_only = false\n\n"
              "[Quiet]\nsignature = 11 22 33 44 55 66\nep_only = false\n\n");
    Put("clean/a.bin", HexBytes("00 4D 5A 90 00 03 00 00"));
    Put("clean/b.bin", HexBytes("4D 5A 90 00 03 00"));
    Put("clean/c.bin", "nothing");
    const UniformCodeModel uniform(Path("uniform.model"));
    const ProcessResult linted = Run({"lint", "--json", "--clean", "clean", "db.txt"});
    EXPECT_EQ(linted.status, 1) << linted.err;
    std::vector<QJsonObject> lines;
    for (const std::string& line : Lines(linted.out)) {
        QJsonParseError error{};
        lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object());
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
    }
    ASSERT_EQ(lines.size(), 3u) << linted.out;
    EXPECT_EQ(lines[0]["title"].toString(), QString::fromUtf8("[Caf\xC3\xA9]"));
    EXPECT_EQ(lines[0]["bits"].toInt(), 48);
    // Six fixed bytes are 48 bits, and 1 GiB has about 2^30 places to match, so 2^30 / 2^48 = 1 /
    // 2^18 matches are expected by chance. The tolerance is far below that value of about
    // 0.0000038.
    EXPECT_NEAR(lines[0]["chance_matches"].toDouble(), 1.0 / (1 << 18), 1e-11);
    EXPECT_EQ(lines[0]["model_bits"].toDouble(), 48);
    EXPECT_NEAR(lines[0]["expected_per_gib_of_code"].toDouble(), 1.0 / (1 << 18), 1e-11);
    EXPECT_EQ(lines[1]["rule"].toString(), "clean-hits");
    EXPECT_EQ(lines[1]["level"].toString(), "error");
    EXPECT_EQ(lines[1]["number"].toInt(), 1);
    EXPECT_EQ(lines[1]["reason"].toString(), "matches 2 clean files: clean/a.bin clean/b.bin");
    EXPECT_EQ(lines[2]["title"].toString(), "[Quiet]");
    EXPECT_FALSE(lines[2].contains("rule"));
}

// The same three paths are scanned once from the command line and then from a list, and both
// outputs must agree to the byte, the error line of the missing file included.
TEST_F(RuvoSigScan, AListOfPathsScansWhatThePathsGivenWould) {
    Put("db.txt",
        "[A]\nsignature = 60 E8 00 00\nep_only = true\n\n"
        "[B]\nsignature = 55 8B EC\nep_only = true\n\n");
    Put("a.exe", Pe("60 E8 00 00 00"));
    Put("b.exe", Pe("55 8B EC 6A"));
    Put("odd\nname.exe", Pe("55 8B EC 00"));
    const std::string missing = Path("missing.exe");
    const ProcessResult given =
        Run({"scan", "--json", "db.txt", "--", Path("a.exe"), missing, Path("b.exe")});
    ASSERT_EQ(given.status, 1) << given.err;
    // A file that cannot be read has a JSON line of its own in place of a match; errno 2 is
    // ENOENT.
    EXPECT_NE(given.out.find("{\"path\": \"" + missing +
                             "\", \"errno\": 2, \"error\": \"No such file or directory\"}\n"),
              std::string::npos)
        << given.out;

    // The list mixes line ends on purpose: the second entry ends in CR LF and a blank line
    // follows. The CR must not become part of the path nor the blank line an entry, or the output
    // would differ from the one above.
    Put("list.txt", Path("a.exe") + "\n" + missing + "\r\n\n" + Path("b.exe") + "\n");
    // Run with the default number of threads and with one, since the order of the lines must not
    // depend on which file is finished first.
    for (const std::vector<std::string>& threads :
         {std::vector<std::string>{}, std::vector<std::string>{"--threads", "1"}}) {
        std::vector<std::string> arguments = {"scan", "--json", "--files-from", "list.txt"};
        arguments.insert(arguments.end(), threads.begin(), threads.end());
        arguments.push_back("db.txt");
        const ProcessResult listed = Run(arguments);
        EXPECT_EQ(listed.status, 1) << listed.err;
        EXPECT_EQ(listed.out, given.out);
        EXPECT_EQ(listed.err, given.err);
    }

    // NUL-ended paths may hold line feeds; paths after -- come after the list's.
    Put("list0", Path("odd\nname.exe") + std::string(1, '\0') + Path("a.exe") + '\0');
    // With --null a line feed is part of the name, so the first entry stays one path. The text
    // output writes the name as it is, line feed included.
    const ProcessResult nul =
        Run({"scan", "--null", "--files-from", "list0", "db.txt", "--", Path("b.exe")});
    EXPECT_EQ(nul.status, 0) << nul.err;
    EXPECT_EQ(nul.out, Path("odd\nname.exe") + "\t2\t[B]\n" + Path("a.exe") + "\t1\t[A]\n" +
                           Path("b.exe") + "\t2\t[B]\n");
    // A list that cannot be opened is a failed input, status 1; --null without a list is a wrong
    // command line, status 2.
    EXPECT_EQ(Run({"scan", "--files-from", "nowhere", "db.txt"}).status, 1);
    EXPECT_EQ(Run({"scan", "--null", "db.txt", "--", Path("a.exe")}).status, 2)
        << "--null needs a list";

    // --list gives the files in the order the scan reads and reports them,
    // the one it cannot look at too, and reads none of them.
    std::filesystem::create_directories(Path("tree/sub"));
    Put("tree/z.exe", "");
    Put("tree/sub/y.exe", "");
    Put("tree/a.exe", "");
    // No database is given with --list. A folder's own files come before those of its subfolders,
    // so tree/z.exe precedes tree/sub/y.exe. The missing path is only printed, not opened, and the
    // status stays 0.
    const ProcessResult listing = Run({"scan", "--list", "-r", Path("tree"), missing});
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_EQ(listing.out, Path("tree/a.exe") + "\n" + Path("tree/z.exe") + "\n" +
                               Path("tree/sub/y.exe") + "\n" + missing + "\n");
    // Here --null works both ways: it splits the list that is read and ends each path that is
    // printed.
    const ProcessResult listingNul =
        Run({"scan", "--list", "--null", "--files-from", "list0", Path("tree/a.exe")});
    EXPECT_EQ(listingNul.out,
              Path("odd\nname.exe") + '\0' + Path("a.exe") + '\0' + Path("tree/a.exe") + '\0');
}

// Lists come from other programs: what cannot be a list, and entries past
// their bound, are refused with the entry's number and its first bytes,
// before memory grows with them.
TEST_F(RuvoSigScan, EndlessOrOddListsAreRefused) {
    Put("db.txt", "[A]\nsignature = 60 E8\nep_only = true\n\n");
    Put("samples/a.exe", Pe("60 E8 00"));
    // The long entry is the second one, so the message has to count entries and not just report
    // the first.
    Put("long-path.txt", "a.exe\n" + std::string(5000, 'p') + "\nb.exe\n");
    Put("long-scan.jsonl", std::string(40000, 'j') + "\n");
    std::filesystem::create_directory(Path("folder"));
    // /dev/zero never ends and has no line feed, so reading it as a list would never finish an
    // entry. Each case needs at least three arguments, because the checks below use the third one
    // as their label.
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"scan", "--files-from", "long-path.txt", "db.txt"},
         "cannot read the list of paths 'long-path.txt': entry 2 is longer than 4095 bytes: " +
             std::string(60, 'p') + "..."},
        {{"scan", "--files-from", "/dev/zero", "db.txt"}, "not a file, pipe or terminal"},
        {{"scan", "--null", "--files-from", "/dev/zero", "db.txt"}, "not a file, pipe or terminal"},
        {{"scan", "--files-from", "folder", "db.txt"}, "not a file, pipe or terminal"},
        {{"test", "--samples", "samples", "--from-scan", "/dev/zero", "db.txt"},
         "cannot read the scan lines '/dev/zero': not a file, pipe or terminal"},
        {{"test", "--samples", "samples", "--from-scan", "folder", "db.txt"},
         "cannot read the scan lines 'folder': not a file, pipe or terminal"},
        {{"test", "--samples", "samples", "--from-scan", "long-scan.jsonl", "db.txt"},
         "entry 1 is longer than 32768 bytes: " + std::string(60, 'j') + "..."},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments[2];
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // A message that repeated the 5000 or 40000 bytes whole would go far past this limit; the
        // entry is cut to 60 bytes and "...".
        EXPECT_LT(result.err.size(), 400u) << "the entry is echoed cut";
        EXPECT_TRUE(result.out.empty()) << c.arguments[2];
    }

    // The longest path there can be is listed; one byte more is refused.
    Put("longest.txt", std::string(PATH_MAX - 1, 'p') + "\n");
    // PATH_MAX counts the closing NUL, so a path has at most PATH_MAX - 1 bytes. No file has this
    // name and the scan cannot read it, so only the absence of the length error is checked.
    EXPECT_EQ(Run({"scan", "--files-from", "longest.txt", "db.txt"}).err.find("longer than"),
              std::string::npos);
    Put("one-more.txt", std::string(PATH_MAX, 'p') + "\n");
    EXPECT_NE(Run({"scan", "--files-from", "one-more.txt", "db.txt"}).err.find("entry 1 is longer"),
              std::string::npos);

    // A FIFO whose writer comes after the reader still gives its list.
    ASSERT_EQ(::mkfifo(Path("paths.fifo").c_str(), 0600), 0);
    // After -c and its script, the next argument becomes $0, here the program's path. The scan
    // starts in the background and finds a FIFO without a writer; the path arrives a second later.
    // A reader that took the missing writer for the end of the list would scan nothing. The wait
    // keeps the shell alive until the scan has printed.
    const ProcessResult fed =
        RunProcess("/bin/sh",
                   {"-c",
                    "\"$0\" scan --files-from paths.fifo db.txt & sleep 1; echo samples/a.exe > "
                    "paths.fifo; wait",
                    RUVO_SIG_PATH},
                   dir_.Path());
    EXPECT_EQ(fed.out, "samples/a.exe\t1\t[A]\n") << fed.err;
}

// A name that is not UTF-8 has a JSON string of its own ("\udcXX" for each
// stray byte, as Python's surrogateescape reads it): it is never taken for
// the UTF-8 name that looks the same, and the bytes come back whole.
TEST_F(RuvoSigScan, NamesThatAreNotUtf8GoThroughScanLinesWhole) {
    Put("db.txt", "[A]\nsignature = 60 E8 00 00\nep_only = true\n\n");
    const std::string stray = "samples/caf\xE9.exe";
    const std::string utf8 = "samples/caf\xC3\xA9.exe";
    // Only the file with the stray byte matches [A]. If the two names were mixed up anywhere
    // between scan and test, the wrong one would be reported as unidentified.
    Put(stray, Pe("60 E8 00 00 00"));
    Put(utf8, Pe("90 90 90 90"));
    const ProcessResult lines = Run({"scan", "--json", "db.txt", "--", "samples"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    // The stray byte E9 becomes the lone surrogate U+DCE9, that is DC00 + E9, which valid UTF-8
    // can never yield.
    EXPECT_EQ(Lines(lines.out).front(),
              "{\"path\": \"samples/caf\\udce9.exe\", \"number\": 1, \"title\": \"[A]\"}");
    Put("lines.jsonl", lines.out);
    // Python serves as an independent reader: json.loads gives the string with the lone surrogate,
    // and os.fsencode turns it back into the single byte E9.
    const ProcessResult python = RunProcess(
        "/usr/bin/env",
        {"python3", "-c",
         "import json, os, sys; sys.stdout.buffer.write(os.fsencode(json.loads(open(sys.argv[1], "
         "encoding='utf-8').readline())['path']))",
         "lines.jsonl"},
        dir_.Path());
    EXPECT_EQ(python.out, stray) << python.err;

    const ProcessResult report =
        Run({"test", "--json", "--samples", "samples", "--from-scan", "lines.jsonl", "db.txt"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("\"unidentified\": [\"samples/caf\xC3\xA9.exe\"]"), std::string::npos)
        << report.out;
    // The report made from the lines must equal the one test makes when it scans the folder
    // itself.
    EXPECT_EQ(report.out, Run({"test", "--json", "--samples", "samples", "db.txt"}).out);
}

// A report built from saved scan lines must be the same text as one for which test scans the
// folders itself. The records are numbered A 1, B 2 and Unused 3, and s2.exe and c2.dll match none
// of them.
TEST_F(RuvoSigScan, TestFromScanLinesGivesTheReportOfItsOwnScan) {
    Put("db.txt",
        "[A]\nsignature = 60 E8 00 00\nep_only = true\n\n"
        "[B]\nsignature = 55 8B EC\nep_only = true\n\n"
        "[Unused]\nsignature = CC CC CC CC\nep_only = true\n\n");
    Put("samples/s1.exe", Pe("60 E8 00 00 00"));
    Put("samples/deep/s2.exe", Pe("90 90 90 90"));
    Put("samples/deep/s4.exe", Pe("60 E8 00 00 01"));
    Put("samples/s3.exe", Pe("55 8B EC 00"));
    Put("clean/c1.dll", Pe("55 8B EC 83"));
    Put("clean/c2.dll", Pe("33 C0 C3 00"));
    const ProcessResult lines =
        Run({"scan", "--json", "-r", "db.txt", "--", Path("samples"), Path("clean")});
    ASSERT_EQ(lines.status, 0) << lines.err;
    // Splits one scan's output after its first line. The two files together hold each line once,
    // so the report is right only if both are read and their matches joined.
    Put("half1.jsonl", lines.out.substr(0, lines.out.find('\n') + 1));
    Put("half2.jsonl", lines.out.substr(lines.out.find('\n') + 1));
    // Both forms of the report are compared, JSON and the text table, the latter with the database
    // as its own baseline.
    for (const std::string format : {"--json", "--baseline=db.txt"}) {
        const std::vector<std::string> folders = {format, "--samples", Path("samples"), "--clean",
                                                  Path("clean")};
        std::vector<std::string> scanned = {"test"};
        scanned.insert(scanned.end(), folders.begin(), folders.end());
        std::vector<std::string> fromLines = scanned;
        scanned.push_back("db.txt");
        fromLines.insert(fromLines.end(), {"--from-scan", "half1.jsonl", "half2.jsonl", "db.txt"});
        const ProcessResult expected = Run(scanned);
        ASSERT_EQ(expected.status, 0) << expected.err;
        const ProcessResult got = Run(fromLines);
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, expected.out);
    }

    // An older database's matches from its own scan lines: no file is read
    // again for the baseline, and the changes are the ones a scan finds.
    Put("old.txt", "[Old B]\nsignature = 55 8B\nep_only = true\n\n");
    const ProcessResult oldLines =
        Run({"scan", "--json", "-r", "old.txt", "--", Path("samples"), Path("clean")});
    Put("old.jsonl", oldLines.out);
    const std::vector<std::string> againstOld = {
        "test", "--baseline", "old.txt", "--samples", Path("samples"), "--clean", Path("clean")};
    std::vector<std::string> scannedOld = againstOld;
    scannedOld.push_back("db.txt");
    const ProcessResult changed = Run(scannedOld);
    ASSERT_EQ(changed.status, 0) << changed.err;
    // The four files are s1.exe and s4.exe, which gain [A], and s3.exe and c1.dll, where [B] takes
    // the place of [Old B].
    EXPECT_NE(changed.out.find("files identified otherwise than by old.txt: 4\n"),
              std::string::npos)
        << changed.out;
    std::vector<std::string> fromOld = againstOld;
    fromOld.insert(fromOld.end(), {"--from-scan", "half1.jsonl", "half2.jsonl",
                                   "--baseline-from-scan", "old.jsonl", "db.txt"});
    EXPECT_EQ(Run(fromOld).out, changed.out);
    // Lines that say the older database matched nothing are taken at their
    // word: the files are not read again for it.
    Put("nothing.jsonl", "");
    // The database is the last argument and the baseline's lines stand just before it, so this
    // index replaces "old.jsonl". Adding arguments at the end would shift it.
    fromOld[fromOld.size() - 2] = "nothing.jsonl";
    const ProcessResult fromNothing = Run(fromOld);
    EXPECT_EQ(fromNothing.status, 0) << fromNothing.err;
    // The scanned report does show lost [Old B] matches. That makes their absence from the next
    // report proof that the empty lines were believed and the files not scanned again.
    EXPECT_NE(changed.out.find("    - [Old B]\n"), std::string::npos) << changed.out;
    EXPECT_EQ(fromNothing.out.find("- [Old B]"), std::string::npos) << fromNothing.out;
    EXPECT_EQ(Run({"test", "--samples", Path("samples"), "--from-scan", "half1.jsonl",
                   "--baseline-from-scan", "old.jsonl", "db.txt"})
                  .status,
              2)
        << "the baseline's lines need the baseline";

    // Clean files inside the samples' folder are counted in both places.
    const std::vector<std::string> overlapping = {"test", "--samples", Path("samples"), "--clean",
                                                  Path("samples/deep")};
    // The scan covers the samples' folder alone, so s4.exe has one match line, and that line must
    // count for both folders.
    const ProcessResult samplesOnly =
        Run({"scan", "--json", "-r", "db.txt", "--", Path("samples")});
    Put("samples.jsonl", samplesOnly.out);
    std::vector<std::string> fromOverlap = overlapping;
    fromOverlap.insert(fromOverlap.end(), {"--from-scan", "samples.jsonl", "db.txt"});
    std::vector<std::string> scannedOverlap = overlapping;
    scannedOverlap.push_back("db.txt");
    const ProcessResult overlapExpected = Run(scannedOverlap);
    ASSERT_EQ(overlapExpected.status, 0) << overlapExpected.err;
    // [A] hits s1.exe and deep/s4.exe among the samples, and deep/s4.exe once more as a clean
    // file: 2 and 1.
    EXPECT_NE(overlapExpected.out.find("     1        2        1  [A]"), std::string::npos)
        << overlapExpected.out;
    EXPECT_EQ(Run(fromOverlap).out, overlapExpected.out);

    const struct {
        std::string lines;
        std::string said;
    } bad[] = {
        {"not json\n", "line 1 is not a line ruvo-sig scan --json writes"},
        {"{\"path\": \"" + Path("samples/s1.exe") + "\", \"number\": 9, \"title\": \"[X]\"}\n",
         "line 1 names record 9, which the database does not hold"},
        {"\n{\"path\": \"/elsewhere\", \"number\": 1, \"title\": \"[A]\"}\n",
         "line 2 names \"/elsewhere\", which is in neither folder"},
    };
    for (const auto& c : bad) {
        Put("bad.jsonl", c.lines);
        const ProcessResult refused =
            Run({"test", "--samples", Path("samples"), "--from-scan", "bad.jsonl", "db.txt"});
        EXPECT_EQ(refused.status, 1) << c.lines;
        EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
    }
}

// The progress line is shown on a terminal, which the pipes of an ordinary Run do not provide, so
// script(1) supplies one.
TEST_F(RuvoSigScan, OnATerminalTheProgressLineComesAndGoes) {
    if (!std::filesystem::exists("/usr/bin/script")) {
        GTEST_SKIP() << "script(1) makes the terminal";
    }
    Put("db.txt", "[A]\nsignature = DE AD BE EF 01 02\nep_only = false\n\n");
    // Enough bytes for the scan to outlast the first progress line: the
    // record's anchor every 6 bytes, the two bytes after it varying (a
    // repetition would be passed over) and never its "01 02".
    std::string bytes;
    // A fixed start value makes the bytes the same in every run. The unsigned arithmetic wraps at
    // 2^32 by definition, which the generator relies on.
    std::uint32_t state = 1;
    while (bytes.size() < (8 << 20)) {
        state = state * 1664525u + 1013904223u;
        bytes += HexBytes("DE AD BE EF");
        bytes += static_cast<char>(state >> 24);
        // The cast keeps the low eight bits, and the top one is always set, so this byte is 80 or
        // more and can never be the record's last byte, 02. The match count therefore stays 0.
        bytes += static_cast<char>(0x80 | (state >> 16));
    }
    for (int i = 0; i < 40; ++i) {
        Put("files/f" + std::to_string(i), bytes);
    }
    // The folder is named three times, each time scanned again: about 2.5 s
    // a pass here, and well past the first progress line (a quarter of a
    // second in) on a machine ten times as fast.
    constexpr int times = 3;
    std::string folders;
    for (int i = 0; i < times; ++i) {
        folders += " files";
    }
    // -e makes script return the scan's own status, without which the check below would say
    // nothing about the scan, and the typescript goes to /dev/null. The terminal carries standard
    // output and standard error together, so progress and summary both arrive in shown.out. One
    // thread keeps the scan slow enough.
    const ProcessResult shown = RunProcess(
        "/usr/bin/script",
        {"-qec", std::string(RUVO_SIG_PATH) + " scan --threads 1 db.txt --" + folders, "/dev/null"},
        dir_.Path(), 60);
    ASSERT_EQ(shown.status, 0) << "the scan ends, progress line and all: " << shown.err;
    // Naming the folder three times counts its files three times: 40 * 3 = 120.
    const std::string files = std::to_string(40 * times) + " files";
    EXPECT_NE(shown.out.find("of " + files), std::string::npos) << shown.out;
    // The carriage return goes back to the start of the line and ESC [K erases to its end. Without
    // them the tail of a longer progress line would remain behind the summary.
    EXPECT_NE(shown.out.find("\r\033[Kscan: " + files + ", 0 matches, 0 files not read"),
              std::string::npos)
        << "the line is cleared before the summary";
}

}  // namespace
