/*
 * Checks the shell completion scripts that the program prints. Each test has Script save the
 * program's output in a temporary folder, and a real shell then parses it or is asked for offers,
 * which are compared as lines of text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace {

// What the completion of `line` (the words typed so far, the last one being
// completed) offers, one a line, in a folder holding a folder "sub" and a
// file "subfile".
class Completion : public ::testing::Test {
protected:
    Completion() {
        std::filesystem::create_directory(dir_.File("sub"));
        // Both names begin with su: an option that takes folders only, such as --samples, must
        // offer sub and leave subfile out.
        WriteFile(dir_.File("subfile"), "");
    }

    ProcessResult Script(const std::string& shell) {
        const ProcessResult script =
            RunProcess(RUVO_SIG_PATH, {"--completion", shell}, dir_.Path());
        EXPECT_EQ(script.status, 0) << script.err;
        WriteFile(dir_.File("completion." + shell), script.out);
        return script;
    }

    std::string Bash(const std::string& words) {
        Script("bash");
        // The words are bash source, so '' is an empty last word. For (ruvo-sig mer) COMP_CWORD is
        // 2 - 1 = 1, the word being completed. With nothing in COMPREPLY printf still prints one
        // newline, which is why a row with no offers expects a bare line end.
        const ProcessResult offered =
            RunProcess("/bin/bash",
                       {"-c", "source ./completion.bash; COMP_WORDS=(" + words +
                                  "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _ruvo_sig; "
                                  "printf '%s\\n' \"${COMPREPLY[@]}\" | sort"},
                       dir_.Path());
        EXPECT_EQ(offered.status, 0) << offered.err;
        return offered.out;
    }

    TempDir dir_;
};

TEST_F(Completion, BashOffersCommandsOptionsChoicesAndFilesWhereTheyGo) {
    const struct {
        std::string words;
        std::string offered;
    } cases[] = {
        {"ruvo-sig mer", "merge\nmerge3\n"},
        {"ruvo-sig export --format ''", "brisk\ndnl\nkv\norvik\nyara\n"},
        {"ruvo-sig merge --r", "--reject\n"},
        {"ruvo-sig merge --sort s", "signature\nsize\n"},
        // An anchor is no variable: offered as it is, bash quotes it on the line.
        {"ruvo-sig make --anchor '$EP_W'", "$EP_WIN\n"},
        // Options of a group are the command's too.
        {"ruvo-sig make --len", "--length\n--length-hex\n"},
        {"ruvo-sig scan -r db.txt -- su", "sub\nsubfile\n"},
        {"ruvo-sig merge -o su", "sub\nsubfile\n"},
        {"ruvo-sig test --samples su", "sub\n"},
        {"ruvo-sig lint old.txt su", "sub\nsubfile\n"},
        {"ruvo-sig make --title ''", "\n"},
        {"ruvo-sig convert ''", "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bash(c.words), c.offered) << c.words;
    }
}

TEST_F(Completion, ZshAndFishReadTheirScriptsAndFishOffersTheSame) {
    for (const std::string shell : {"zsh", "fish"}) {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/" + shell))
            << shell << " is not installed (scripts/bootstrap installs it)";
        Script(shell);
        // With -n the shell only parses the script, so a syntax error shows without running it.
        const ProcessResult read =
            RunProcess("/usr/bin/" + shell, {"-n", "completion." + shell}, dir_.Path());
        EXPECT_EQ(read.status, 0) << shell << ": " << read.err;
    }
    // cut drops the description after the tab. fish adds a slash to a folder, hence sub/ where
    // bash gives sub.
    const ProcessResult offered = RunProcess(
        "/usr/bin/fish",
        {"-c",
         "source completion.fish; complete -C 'ruvo-sig export --format ' | cut -f1 | sort; "
         "complete -C 'ruvo-sig mer' | cut -f1 | sort; complete -C 'ruvo-sig test --samples su' "
         "| cut -f1; complete -C 'ruvo-sig make --anchor \\$EP_W' | cut -f1"},
        dir_.Path());
    EXPECT_EQ(offered.out, "brisk\ndnl\nkv\norvik\nyara\nmerge\nmerge3\nsub/\n$EP_WIN\n")
        << offered.err;
}

}  // namespace
