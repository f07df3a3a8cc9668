#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/SingleInstanceLock.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace {

// Whether another process holds the organizer's lock (polled for a while).
bool HeldElsewhere(bool expected) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        const bool held = !SingleInstanceLock("Talvex").IsHeld();
        if (held == expected) {
            return held;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !expected;
}

TEST(SingleInstance, ASecondCopyEndsAtOnceAndTheLockDiesWithTheFirst) {
    TempDir dir;
    ASSERT_FALSE(HeldElsewhere(false)) << "no organizer may run while this test does";
    const int first = StartProcess(RUVO_ORGANIZER_PATH, dir.Path());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(HeldElsewhere(true)) << "the first copy takes the lock";

    const ProcessResult second = RunProcess(RUVO_ORGANIZER_PATH, {}, dir.Path(), 60);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");

    ::kill(first, SIGKILL);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_FALSE(HeldElsewhere(false)) << "the lock is gone with the killed process";

    const int third = StartProcess(RUVO_ORGANIZER_PATH, dir.Path());
    ASSERT_GT(third, 0);
    EXPECT_TRUE(HeldElsewhere(true)) << "a new start works";
    ::kill(third, SIGKILL);
    ::waitpid(third, &status, 0);
}

TEST(SingleInstance, ALockIsHeldByOneHolderAtATime) {
    SingleInstanceLock first("ruvo-test-lock");
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(SingleInstanceLock("ruvo-test-lock").IsHeld());
    first.Release();
    EXPECT_TRUE(SingleInstanceLock("ruvo-test-lock").IsHeld());
}

}  // namespace
