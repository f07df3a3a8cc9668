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

const char kWithReject[] =
    "[Kept]\nsignature = 60\nep_only = true\n\n[No flag]\nsignature = 90\n\n";
const char kNoReject[] = "[Kept]\nsignature = 60\nep_only = true\n\n";

class RuvoSigWriting : public ::testing::Test {
protected:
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

std::string CannotWrite(const std::string& what, int error) {
    return "ruvo-sig: cannot write " + what + ": " + std::strerror(error) + "\n";
}

TEST_F(RuvoSigWriting, StandardOutputAsTheOutputIsWrittenAsTheShellOpenedIt) {
    WriteFile(Path("log"), "earlier run\n");
    const ProcessResult appended = RunProcess(
        "/bin/sh", {"-c", std::string(RUVO_SIG_PATH) + " merge -o /dev/stdout clean.txt >> log"},
        dir_.Path());
    EXPECT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(ReadFile(Path("log")),
              "earlier run\n[Kept]\r\nsignature = 60\r\nep_only = true\r\n\r\n");
}

TEST_F(RuvoSigWriting, FailuresSayWhy) {
    std::filesystem::create_symlink("loop", Path("loop"));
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
    const Arguments cases[] = {
        {"merge", "--reject", "no-such-folder/rejects.txt", "-o", "out.txt", "rejecting.txt"},
        {"merge", "--reject", "rejects.txt", "-o", "no-such-folder/out.txt", "rejecting.txt"},
        {"merge", "--reject", "rejects.txt", "-o", "no-such-folder/out.txt", "clean.txt"},
    };
    for (const Arguments& arguments : cases) {
        WriteFile(Path("out.txt"), "old output");
        WriteFile(Path("rejects.txt"), "old list");
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(ReadFile(Path("out.txt")), "old output") << result.err;
        EXPECT_EQ(ReadFile(Path("rejects.txt")), "old list") << result.err;
        EXPECT_EQ(
            FolderEntries(dir_.Path()),
            (std::vector<std::string>{"clean.txt", "out.txt", "rejecting.txt", "rejects.txt"}));
    }
}

TEST_F(RuvoSigWriting, OutputGoesThroughALinkToTheFileItNames) {
    std::filesystem::create_symlink("made.txt", Path("link"));
    ASSERT_EQ(Run({"merge", "-o", "link", "clean.txt"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
    EXPECT_EQ(ReadFile(Path("made.txt")), Run({"merge", "clean.txt"}).out);
}

TEST_F(RuvoSigWriting, StandardOutputThatCannotBeWrittenIsReported) {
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
