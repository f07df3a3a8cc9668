#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "interchange/WriteExport.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseWriter.h"
#include "support/FileLimits.h"
#include "support/StoreFixture.h"

namespace {

class SaveUnderLoad : public StoreFixture {
protected:
    void Fill(int records) {
        for (int i = 0; i < records; ++i) {
            Add("[Record " + std::to_string(i) + " of a store under load]",
                "60 E8 00 00 00 00 5D 81 ED " + std::to_string(100000 + i) + " ?? ?? 8B");
        }
    }
};

// Whatever moment a save is killed at, the file is the whole old one or the
// whole new one, and after the next save nothing else is left in its folder.
TEST_F(SaveUnderLoad, AKilledSaveLeavesTheOldFileOrTheNewOne) {
    Fill(50000);
    const std::string target = dir_.File("userdb.txt");
    ASSERT_TRUE(SaveDatabase(dir_.File("new.txt"), store_));
    const std::string newBytes = ReadFile(dir_.File("new.txt"));
    ::unlink(dir_.File("new.txt").c_str());
    const std::string oldBytes = "[Old]\r\nsignature = 90\r\nep_only = false\r\n\r\n";

    // How long a child takes to start and save here, to kill the children
    // across all of it.
    WriteFile(target, oldBytes);
    const auto start = std::chrono::steady_clock::now();
    const pid_t timed = ::fork();
    ASSERT_GE(timed, 0);
    if (timed == 0) {
        SaveDatabase(target, store_);
        ::_exit(0);
    }
    ::waitpid(timed, nullptr, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        (std::chrono::steady_clock::now() - start) * 2);
    ASSERT_EQ(ReadFile(target), newBytes);

    std::mt19937 random(42);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 200; ++round) {
        WriteFile(target, oldBytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveDatabase(target, store_);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (span.count() + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadFile(target);
        ASSERT_TRUE(now == oldBytes || now == newBytes)
            << "round " << round << ": " << now.size() << " bytes";
        (now == oldBytes ? sawOld : sawNew) += 1;
        // A save killed between naming its finished file and renaming it
        // leaves that name; the next save of the same file removes it.
        if (!OnlyFileIn(dir_.Path(), "userdb.txt")) {
            ASSERT_TRUE(SaveDatabase(target, store_));
            ASSERT_TRUE(OnlyFileIn(dir_.Path(), "userdb.txt")) << "round " << round;
        }
    }
    // Both outcomes happen, or the kills were not spread over the save.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A disk that fills up during a save, an export or the backup copy.
TEST_F(SaveUnderLoad, AFullDiskFailsAndKeepsTheOldFile) {
    Fill(3000);
    const struct {
        std::string name;
        std::function<bool()> write;
    } writers[] = {
        {"saved.txt", [&] { return SaveDatabase(dir_.File("saved.txt"), store_); }},
        {ExportFileName(ExportFormat::Kv),
         [&] { return WriteExport(ExportFormat::Kv, store_, dir_.Path()); }},
        {"userdb.BAK", [&] { return CopyToBackup(dir_.File("userdb.txt")); }},
    };
    WriteFile(dir_.File("userdb.txt"), std::string(100000, 'x'));
    for (const auto& writer : writers) {
        WriteFile(dir_.File(writer.name), "old content");
        bool written = true;
        {
            FileSizeLimit limit(4096);
            written = writer.write();
        }
        EXPECT_FALSE(written) << writer.name;
        EXPECT_EQ(ReadFile(dir_.File(writer.name)), "old content") << writer.name;
    }
}

// One line of 10 MB without a line end is read in pieces and ends.
TEST_F(SaveUnderLoad, AHugeLineWithoutAnEndIsRead) {
    std::string content = "[Huge]\nsignature = ";
    content.append(10 * 1024 * 1024, 'A');
    const DatabaseReadResult result = Load(content);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(store_.GetCount(), 0);
    EXPECT_EQ(result.rejected, 1) << "the record never got its ep_only line";
}

}  // namespace
