/*
 * Runs ruvo-sig as git's merge driver and diff filter in a throwaway repository, then merge3 and
 * compare on their own. A merge test commits a database on each of two branches through CommitOn,
 * calls Merge and compares the bytes of the merged file. Both branches start from the same three
 * records, so each test's databases read as changes to that base. Signatures tell records apart;
 * titles and flags are what changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace {

// A record block as the database writer writes it.
std::string Block(const std::string& title, const std::string& signature, bool epOnly) {
    // Line ends are CR LF with a blank line after the record; both count, since merged files are
    // compared byte for byte.
    return title + "\r\nsignature = " + signature + "\r\nep_only = " + (epOnly ? "true" : "false") +
           "\r\n\r\n";
}

// A git repository of its own, with ruvo-sig as the merge driver and the
// textconv of its databases, and two branches that changed userdb.txt apart.
class GitMergeDriver : public ::testing::Test {
protected:
    GitMergeDriver() {
        Git("init -q -b main");
        // git fills in the base as %O, ours as %A and theirs as %B, takes the result from %A and
        // reads a status other than zero as a conflict, hence -o %A.
        Git("config merge.ruvo.driver '" + std::string(RUVO_SIG_PATH) + " merge3 %O %A %B -o %A'");
        Git("config diff.ruvo.textconv '" + std::string(RUVO_SIG_PATH) + " dump-db'");
        WriteFile(dir_.File(".gitattributes"), "*.txt merge=ruvo diff=ruvo\n");
        WriteFile(dir_.File("userdb.txt"), Block("[A]", "60 E8", true) + Block("[B]", "61", false) +
                                               Block("[C]", "62", true));
        Git("add .gitattributes userdb.txt");
        Git("commit -q -m base");
        // Branching after the commit makes base the common ancestor and leaves main checked out.
        Git("branch theirs");
    }

    // Commits `database` as userdb.txt on `branch`.
    void CommitOn(const std::string& branch, const std::string& database) {
        Git("checkout -q " + branch);
        WriteFile(dir_.File("userdb.txt"), database);
        Git("commit -q -a -m " + branch);
    }

    ProcessResult Merge() {
        Git("checkout -q main");
        // A conflict makes git exit with a status other than zero, so the tests judge it
        // themselves.
        return Git("merge -q --no-edit theirs", false);
    }

    ProcessResult Git(const std::string& arguments, bool mustSucceed = true) {
        // Nothing of the machine's or the user's git settings.
        const ProcessResult result =
            RunProcess("/bin/sh",
                       {"-c",
                        "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=t "
                        "GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t "
                        "GIT_COMMITTER_EMAIL=t@example.org git " +
                            arguments},
                       dir_.Path());
        if (mustSucceed) {
            EXPECT_EQ(result.status, 0) << "git " << arguments << ": " << result.err;
        }
        return result;
    }

    std::string Merged() const { return ReadFile(dir_.File("userdb.txt")); }

    TempDir dir_;
};

TEST_F(GitMergeDriver, RecordsAddedAndChangedOnBothBranchesMergeCleanly) {
    // Theirs gives 60 E8 a new title and appends 70; ours puts 71 after 60 E8. No record is
    // changed on both sides, so all three edits go in.
    CommitOn("theirs", Block("[A renamed]", "60 E8", true) + Block("[B]", "61", false) +
                           Block("[C]", "62", true) + Block("[T]", "70", false));
    CommitOn("main", Block("[A]", "60 E8", true) + Block("[O]", "71", true) +
                         Block("[B]", "61", false) + Block("[C]", "62", true));
    const ProcessResult merged = Merge();
    EXPECT_EQ(merged.status, 0) << merged.out << merged.err;
    EXPECT_EQ(Merged(), Block("[A renamed]", "60 E8", true) + Block("[O]", "71", true) +
                            Block("[B]", "61", false) + Block("[C]", "62", true) +
                            Block("[T]", "70", false));
    // HEAD~1 is the merge's first parent, main before it, so the diff holds what came from theirs,
    // in dump-db's form of signature, flag and title.
    const ProcessResult diff = Git("diff HEAD~1 HEAD -- userdb.txt");
    EXPECT_NE(diff.out.find("+60 E8\ttrue\t[A renamed]\n"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("-60 E8\ttrue\t[A]\n"), std::string::npos) << diff.out;
}

TEST_F(GitMergeDriver, ARecordChangedApartIsAConflictThatKeepsBothVersions) {
    CommitOn("theirs", Block("[A theirs]", "60 E8", true) + Block("[B]", "61", false) +
                           Block("[C]", "62", true));
    CommitOn("main", Block("[A ours]", "60 E8", true) + Block("[B]", "61", false) +
                         Block("[C]", "62", true));
    const ProcessResult merged = Merge();
    EXPECT_NE(merged.status, 0);
    EXPECT_EQ(Merged(), Block("[CONFLICT ours] [A ours]", "60 E8", true) +
                            Block("[CONFLICT theirs] [A theirs]", "60 E8", true) +
                            Block("[B]", "61", false) + Block("[C]", "62", true));
    // The U filter lists unmerged paths, so git itself holds the file in conflict.
    EXPECT_EQ(Git("diff --name-only --diff-filter=U").out, "userdb.txt\n");
}

TEST_F(GitMergeDriver, ARemovalAgainstAChangeIsAConflictThatKeepsTheChange) {
    // Theirs turns B's flag from false to true while ours drops B; the changed record is kept,
    // marked, after the others.
    CommitOn("theirs",
             Block("[A]", "60 E8", true) + Block("[B]", "61", true) + Block("[C]", "62", true));
    CommitOn("main", Block("[A]", "60 E8", true) + Block("[C]", "62", true));
    const ProcessResult merged = Merge();
    EXPECT_NE(merged.status, 0);
    EXPECT_EQ(Merged(), Block("[A]", "60 E8", true) + Block("[C]", "62", true) +
                            Block("[CONFLICT theirs, removed by ours] [B]", "61", true));
}

TEST(Merge3, AFileThatIsNotADatabaseLeavesOursAsItWas) {
    TempDir dir;
    const std::string database = Block("[A]", "60 E8", true);
    WriteFile(dir.File("base.txt"), database);
    WriteFile(dir.File("theirs.txt"), database);
    // Base and theirs are ordinary databases, so ours causes each refusal: no record at all, one
    // without ep_only, and 60 E8 beside 60 e8, which count as one signature. Output would go over
    // ours.txt, so its old content must still be there.
    const struct {
        std::string ours;
        std::string said;
    } cases[] = {
        {"<html>not a database</html>\n", "is not a database"},
        {"[A]\nsignature = 60 E8\n\n", "blocks that are not read as records"},
        {"[A]\nsignature = 60 E8\nep_only = 1\n\n[a]\nsignature = 60 e8\nep_only = 0\n\n",
         "records whose signature another record holds"},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("ours.txt"), c.ours);
        const ProcessResult run = RunProcess(
            RUVO_SIG_PATH, {"merge3", "base.txt", "ours.txt", "theirs.txt", "-o", "ours.txt"},
            dir.Path());
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(dir.File("ours.txt")), c.ours);
    }
}

TEST(Compare, ExitsZeroForTheSameRecordsOneForOthersAndTwoOnAnError) {
    TempDir dir;
    WriteFile(dir.File("old.txt"), Block("[A]", "60 E8", true) + Block("[B]", "61", false));
    // Neither the order of records nor the case of hex digits counts as a difference, so this file
    // equals old.txt.
    WriteFile(dir.File("same.txt"), Block("[B]", "61", false) + Block("[A]", "60 e8", true));
    // Against old.txt A changes its flag, B goes and C comes: one line each of ~, - and +.
    WriteFile(dir.File("new.txt"), Block("[A]", "60 E8", false) + Block("[C]", "62", true));
    EXPECT_EQ(RunProcess(RUVO_SIG_PATH, {"compare", "old.txt", "same.txt"}, dir.Path()).status, 0);
    const ProcessResult text =
        RunProcess(RUVO_SIG_PATH, {"compare", "old.txt", "new.txt"}, dir.Path());
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "+\t[C]\ttrue\t62\n-\t[B]\tfalse\t61\n~\t60 E8\t[A]\ttrue\t[A]\tfalse\n");
    const ProcessResult json =
        RunProcess(RUVO_SIG_PATH, {"compare", "--json", "old.txt", "new.txt"}, dir.Path());
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("{\"summary\": {\"added\": 1, \"removed\": 1, \"changed\": 1, "
                            "\"signature_changed\": 0}}\n"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(RunProcess(RUVO_SIG_PATH, {"compare", "old.txt", "missing.txt"}, dir.Path()).status,
              2);
}

}  // namespace
