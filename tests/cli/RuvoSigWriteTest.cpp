/*
 * Runs the built ruvo-sig program as a child process and checks what it does to files and standard
 * output when writing works, fails or is refused. The fixture puts two small databases into a
 * temporary folder and runs the program with that folder as its working directory, so relative
 * names in the arguments and Path() in the test meet at the same files. Tests plant links, old
 * contents or missing folders first, run a command, then compare the exit status, the error text
 * and what is left on disk. Status 1 stands for a write that failed and 2 for arguments that are
 * refused.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PeBuilder.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "unit/files/WriterTestSupport.h"

namespace {

using Arguments = std::vector<std::string>;

// The second record has no ep_only line, which gives a merge something to put on its reject list.
const char kWithReject[] =
    "[Kept]\nsignature = 60\nep_only = true\n\n[No flag]\nsignature = 90\n\n";
// The first record of kWithReject alone, byte for byte, so a merge of it rejects nothing.
const char kNoReject[] = "[Kept]\nsignature = 60\nep_only = true\n\n";

class RuvoSigWriting : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so both databases are back to these contents
    // every time. Tests that compare the folder's whole listing have to name them too.
    RuvoSigWriting() {
        WriteFile(Path("rejecting.txt"), kWithReject);
        WriteFile(Path("clean.txt"), kNoReject);
    }

    ProcessResult Run(const Arguments& arguments) const {
        return RunProcess(RUVO_SIG_PATH, arguments, dir_.Path());
    }

    std::string Path(const std::string& name) const { return dir_.File(name); }

    TempDir dir_;
};

// Builds the whole of standard error, line feed included, so that an equality check also fails on
// any extra message. The caller puts the quotes into `what`, because a file name is quoted and "to
// standard output" is not.
std::string CannotWrite(const std::string& what, int error) {
    return "ruvo-sig: cannot write " + what + ": " + std::strerror(error) + "\n";
}

TEST_F(RuvoSigWriting, StandardOutputAsTheOutputIsWrittenAsTheShellOpenedIt) {
    WriteFile(Path("log"), "earlier run\n");
    // The shell opens log for appending before the program starts. If the program replaced the
    // file behind /dev/stdout, or truncated it, the earlier line would be lost.
    const ProcessResult appended = RunProcess(
        "/bin/sh", {"-c", std::string(RUVO_SIG_PATH) + " merge -o /dev/stdout clean.txt >> log"},
        dir_.Path());
    EXPECT_EQ(appended.status, 0) << appended.err;
    // The database has bare line feeds, but merge writes its records with CR LF.
    EXPECT_EQ(ReadFile(Path("log")),
              "earlier run\n[Kept]\r\nsignature = 60\r\nep_only = true\r\n\r\n");
}

TEST_F(RuvoSigWriting, FailuresSayWhy) {
    // The link points at itself, so following it can never end and the system answers ELOOP.
    std::filesystem::create_symlink("loop", Path("loop"));
    // The export case gives the regular file clean.txt as the folder to write into, hence ENOTDIR.
    // In the last case out.txt itself could be written, so the message has to name the reject list
    // as the file that failed.
    const struct {
        Arguments arguments;
        std::string what;
        int error;
    } cases[] = {
        {{"merge", "-o", "no-such-folder/out.txt", "clean.txt"},
         "'no-such-folder/out.txt'",
         ENOENT},
        {{"merge", "-o", "loop", "clean.txt"}, "'loop'", ELOOP},
        {{"export", "--format", "dnl", "-C", "clean.txt", "clean.txt"},
         "'clean.txt/DNL.SIGZ'",
         ENOTDIR},
        {{"merge", "--reject", "no-such-folder/rejects.txt", "-o", "out.txt", "rejecting.txt"},
         "the reject list 'no-such-folder/rejects.txt'",
         ENOENT},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.err, CannotWrite(c.what, c.error));
    }
}

TEST_F(RuvoSigWriting, AFailedMergeLeavesNoNewFile) {
    // The list fails in the first case and the output in the other two. The third has nothing to
    // reject, where a merge that succeeded would have emptied the old list.
    const Arguments cases[] = {
        {"merge", "--reject", "no-such-folder/rejects.txt", "-o", "out.txt", "rejecting.txt"},
        {"merge", "--reject", "rejects.txt", "-o", "no-such-folder/out.txt", "rejecting.txt"},
        {"merge", "--reject", "rejects.txt", "-o", "no-such-folder/out.txt", "clean.txt"},
    };
    for (const Arguments& arguments : cases) {
        // Both files are written again for each case, so damage done by one case cannot show up as
        // a failure of the next.
        WriteFile(Path("out.txt"), "old output");
        WriteFile(Path("rejects.txt"), "old list");
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(ReadFile(Path("out.txt")), "old output") << result.err;
        EXPECT_EQ(ReadFile(Path("rejects.txt")), "old list") << result.err;
        // Comparing the full listing also catches a temporary file left behind by the failed
        // merge.
        EXPECT_EQ(
            FolderEntries(dir_.Path()),
            (std::vector<std::string>{"clean.txt", "out.txt", "rejecting.txt", "rejects.txt"}));
    }
}

TEST_F(RuvoSigWriting, ARejectListNamingAnInputOrTheOutputIsRefusedBeforeAnythingIsRead) {
    std::filesystem::create_symlink("rejecting.txt", Path("input-link"));
    // A hard link has a path of its own and nothing to resolve, so comparing names or link targets
    // would miss it. The program has to compare the identity of the files.
    std::filesystem::create_hard_link(Path("clean.txt"), Path("clean-hard"));
    // In the last case new.txt does not exist yet, so there is no file to identify, and
    // "./new.txt" and "new.txt" must be recognised as one place from their paths.
    const Arguments cases[] = {
        {"merge", "--reject", "rejecting.txt", "-o", "out.txt", "rejecting.txt"},
        {"merge", "--reject", "input-link", "-o", "out.txt", "rejecting.txt"},
        {"merge", "--reject", "clean-hard", "-o", "out.txt", "clean.txt"},
        {"merge", "--reject", "out.txt", "-o", "out.txt", "clean.txt"},
        {"merge", "--reject", "./new.txt", "-o", "new.txt", "clean.txt"},
    };
    for (const Arguments& arguments : cases) {
        WriteFile(Path("out.txt"), "old output");
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 2) << arguments[2];
        EXPECT_NE(result.err.find("is the same file as"), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(Path("rejecting.txt")), kWithReject);
        EXPECT_EQ(ReadFile(Path("clean.txt")), kNoReject);
        EXPECT_EQ(ReadFile(Path("out.txt")), "old output");
        EXPECT_FALSE(FileExists(Path("new.txt")));
    }
}

TEST_F(RuvoSigWriting, ARejectListThatIsStandardOutputIsRefused) {
    // No -o is given, so the merge writes to standard output, which the shell has already opened
    // as out.txt. The clash is visible in the open descriptor, not in the arguments.
    const ProcessResult result = RunProcess(
        "/bin/sh",
        {"-c", std::string(RUVO_SIG_PATH) + " merge --reject out.txt rejecting.txt > out.txt"},
        dir_.Path());
    EXPECT_EQ(result.status, 2) << result.err;
    // The shell empties out.txt before the program runs, so an empty file is the untouched state
    // here.
    EXPECT_EQ(ReadFile(Path("out.txt")), "") << "nothing read, nothing written";
}

TEST_F(RuvoSigWriting, WithNoRejectsTheRejectListIsLeftEmptyThroughItsLinks) {
    WriteFile(Path("kept.lst"), "old list");
    // This list is named by the user, so writing follows the link: the link stays and its target
    // is emptied, which keeps stale rejects from looking current.
    std::filesystem::create_symlink("kept.lst", Path("rejects.lst"));
    ASSERT_EQ(Run({"merge", "--reject", "rejects.lst", "-o", "out.txt", "clean.txt"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("rejects.lst")));
    EXPECT_EQ(ReadFile(Path("kept.lst")), "");
}

// Without -o, export picks the file name itself. A link found under that name is replaced by a
// regular file, unlike a link the user names, which is followed.
TEST_F(RuvoSigWriting, AnExportUnderItsOwnNameReplacesAPlantedLinkAndWritesNothingThrough) {
    const struct {
        const char* format;
        const char* name;
    } cases[] = {{"orvik", "SIGNS.TXT"},
                 {"brisk", "Brisk Signaturas Externas.ini"},
                 {"dnl", "DNL.SIGZ"},
                 {"kv", "KV.TXT.SIGZ"},
                 {"yara", "ruvo.yar"}};
    // One target serves all five links, so the check after the loop catches a write through any of
    // them.
    WriteFile(Path("precious"), "precious");
    for (const auto& c : cases) {
        std::filesystem::create_symlink("precious", Path(c.name));
        const ProcessResult result = Run({"export", "--format", c.format, "clean.txt"});
        EXPECT_EQ(result.status, 0) << c.format << ": " << result.err;
        EXPECT_FALSE(std::filesystem::is_symlink(Path(c.name))) << c.name;
        EXPECT_NE(ReadFile(Path(c.name)), "precious") << c.name;
    }
    EXPECT_EQ(ReadFile(Path("precious")), "precious");
}

// Under a limit on the address space, each command either succeeds whole or
// says it ran out of memory and leaves every file as it was.
TEST_F(RuvoSigWriting, RunningOutOfMemoryFailsAndReplacesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    std::string big;
    // The largest product is 199999 * 7919 = 1583792081, which still fits in a 32-bit int.
    for (int i = 0; i < 200000; ++i) {
        big += "[Record " + std::to_string(i) + "]\r\nsignature = " + std::to_string(i * 7919) +
               " 8B EC 6A FF 68 ?? ?? ?? ?? 64 A1\r\nep_only = true\r\n\r\n";
    }
    WriteFile(Path("big.txt"), big);
    // As merge writes it, so that a merge into itself that succeeds changes nothing.
    const std::string whole = Run({"merge", "big.txt"}).out;
    WriteFile(Path("big.txt"), whole);
    int outOfMemory = 0;
    for (const int kilobytes : {45000, 60000, 80000, 110000, 400000}) {
        for (const Arguments& command :
             {Arguments{"merge", "-o", "big.txt", "big.txt"}, Arguments{"lint", "big.txt"}}) {
            // After -c and its script, the shell takes the next argument as $0 and the rest as
            // "$@", so names need no quoting. exec then puts the program in the shell's place with
            // the limit still in force.
            Arguments shell = {"-c",
                               "ulimit -v " + std::to_string(kilobytes) + "; exec \"$0\" \"$@\"",
                               RUVO_SIG_PATH};
            shell.insert(shell.end(), command.begin(), command.end());
            const ProcessResult result = RunProcess("/bin/sh", shell, dir_.Path());
            const std::string what = command[0] + " at " + std::to_string(kilobytes) + " KB";
            // A crash or a kill by signal would give some other status. Since lint can also return
            // 1 for its findings, running out of memory is recognised by the message and not by
            // the status.
            EXPECT_TRUE(result.status == 0 || result.status == 1) << what << ": " << result.err;
            if (result.err.find("not enough memory") != std::string::npos) {
                ++outOfMemory;
                EXPECT_EQ(result.status, 1) << what;
            }
            // The merge's output is its own input. This must hold after success too, because the
            // file was already in the form merge writes.
            EXPECT_EQ(ReadFile(Path("big.txt")), whole) << what;
        }
    }
    EXPECT_EQ(FolderEntries(dir_.Path()),
              (std::vector<std::string>{"big.txt", "clean.txt", "rejecting.txt"}));
    // Without this check the test would pass even if no limit ever took effect.
    EXPECT_GT(outOfMemory, 0) << "the smallest limits must stop the commands";
}

TEST_F(RuvoSigWriting, OutputGoesThroughALinkToTheFileItNames) {
    // made.txt does not exist yet, so the merge has to create the target of a dangling link.
    std::filesystem::create_symlink("made.txt", Path("link"));
    ASSERT_EQ(Run({"merge", "-o", "link", "clean.txt"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
    EXPECT_EQ(ReadFile(Path("made.txt")), Run({"merge", "clean.txt"}).out);
}

TEST_F(RuvoSigWriting, StandardOutputThatCannotBeWrittenIsReported) {
    // Writes to /dev/full fail with ENOSPC, a full disk without having to fill one.
    if (!FileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    WriteFile(
        Path("prog.exe"),
        PeBuilder().EntryPoint(0x1000).Section(0x1000, 0x1000, 0x400).MinimumSize(0x600).Build());
    std::filesystem::create_directory(Path("samples"));
    WriteFile(Path("samples/a.exe"), PeBuilder()
                                         .EntryPoint(0x1000)
                                         .Section(0x1000, 0x1000, 0x400)
                                         .Bytes(0x400, HexBytes("55 8B EC 6A FF"))
                                         .MinimumSize(0x600)
                                         .Build());
    // These commands print little, so a failed write may come to light only when buffered output
    // is flushed at the end.
    const Arguments commands[] = {
        {"dump", "4D 5A"},
        {"convert", "60E8"},
        {"diff", "8B", "8D"},
        {"offset", "prog.exe"},
        {"make", "--ep", "--auto", "samples"},
        {"merge", "clean.txt"},
    };
    for (const Arguments& command : commands) {
        Arguments shell = {"-c", "exec \"$0\" \"$@\" > /dev/full", RUVO_SIG_PATH};
        shell.insert(shell.end(), command.begin(), command.end());
        const ProcessResult result = RunProcess("/bin/sh", shell, dir_.Path());
        EXPECT_EQ(result.status, 1) << command[0];
        EXPECT_EQ(result.err, CannotWrite("to standard output", ENOSPC)) << command[0];
    }
}

}  // namespace
