#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/SingleInstanceLock.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace {

// The lock the organizers started here take instead of the user's.
constexpr char kTestLock[] = "ruvo-single-instance-test";

// Whether the test's lock is held, read from the kernel's socket table
// (without taking the lock, which would make a starting copy quit).
bool LockHeld() {
    std::ifstream table("/proc/net/unix");
    const std::string name = std::string("@") + kTestLock + "-" + std::to_string(::getuid());
    std::string line;
    while (std::getline(table, line)) {
        if (line.size() >= name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0) {
            return true;
        }
    }
    return false;
}

// Waits until the lock is (or is not) held; whether it got there.
bool WaitForLock(bool held) {
    for (int attempt = 0; attempt < 1500; ++attempt) {
        if (LockHeld() == held) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(SingleInstance, ASecondCopyEndsAtOnceAndTheLockDiesWithTheFirst) {
    TempDir dir;
    ::setenv("RUVO_INSTANCE_LOCK", kTestLock, 1);
    ASSERT_TRUE(WaitForLock(false)) << "no other run of this test may be going on";
    const int first = StartProcess(RUVO_ORGANIZER_PATH, dir.Path());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForLock(true)) << "the first copy takes the lock";

    const ProcessResult second = RunProcess(RUVO_ORGANIZER_PATH, {}, dir.Path(), 60);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");

    ::kill(first, SIGKILL);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WaitForLock(false)) << "the lock is gone with the killed process";

    const int third = StartProcess(RUVO_ORGANIZER_PATH, dir.Path());
    ASSERT_GT(third, 0);
    EXPECT_TRUE(WaitForLock(true)) << "a new start works";
    ::kill(third, SIGKILL);
    ::waitpid(third, &status, 0);
    ::unsetenv("RUVO_INSTANCE_LOCK");
}

TEST(SingleInstance, ALockIsHeldByOneHolderAtATime) {
    SingleInstanceLock first("ruvo-test-lock");
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(SingleInstanceLock("ruvo-test-lock").IsHeld());
    first.Release();
    EXPECT_TRUE(SingleInstanceLock("ruvo-test-lock").IsHeld());
}

}  // namespace
