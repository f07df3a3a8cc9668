#include "tasks/SharedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Runs from several threads at once, each also sharing work out again from
// inside its work: every item is done once, and each run returns only once
// its items are done.
TEST(SharedWork, RunsAtOnceAndWithinEachOtherDoEveryItemOnce) {
    constexpr std::size_t kItems = 2000;
    const auto run = [](int rounds, bool& right) {
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::atomic<int>> done(kItems);
            std::atomic<int> inner{0};
            ForEachShared(kItems, 7, 0, [&](std::size_t i) {
                ++done[i];
                if (i % 500 == 0) {
                    ForEachShared(10, 1, 0, [&](std::size_t) { ++inner; });
                }
            });
            for (const std::atomic<int>& count : done) {
                right = right && count == 1;
            }
            right = right && inner == 40;
        }
    };
    bool rightA = true;
    bool rightB = true;
    bool rightHere = true;
    std::thread a(run, 50, std::ref(rightA));
    std::thread b(run, 50, std::ref(rightB));
    run(50, rightHere);
    a.join();
    b.join();
    EXPECT_TRUE(rightA && rightB && rightHere);
}

// A run asking for more threads than there are cores (a scan reading many
// files at once, each waiting on its disk) gets them: here every call waits
// for all of them to have come.
TEST(SharedWork, ARunGetsMoreThreadsThanCoresWhenItAsksForThem) {
    const unsigned threads = UsableCores() + 3;
    std::mutex mutex;
    std::condition_variable arrived;
    unsigned inside = 0;
    bool allCame = true;
    RunShared(threads, [&] {
        std::unique_lock lock(mutex);
        ++inside;
        arrived.notify_all();
        // Bounded, so that a missing thread fails the test rather than hangs it.
        allCame = arrived.wait_for(lock, std::chrono::seconds(20), [&] {
            return inside == threads;
        }) && allCame;
    });
    EXPECT_TRUE(allCame);
    EXPECT_EQ(inside, threads);
}

// A failure ends the run (items not yet taken may stay undone) and is
// thrown here, wherever it happened.
TEST(SharedWork, WhatTheWorkThrowsOnAnyThreadIsThrownHere) {
    for (const std::size_t throwing : {0u, 1u, 63u}) {
        std::vector<std::atomic<int>> done(64);
        EXPECT_THROW(ForEachShared(64, 1, 4,
                                   [&](std::size_t i) {
                                       ++done[i];
                                       if (i == throwing) {
                                           throw std::bad_alloc();
                                       }
                                   }),
                     std::bad_alloc);
        for (const std::atomic<int>& count : done) {
            EXPECT_LE(count, 1);
        }
        EXPECT_EQ(done[throwing], 1);
    }
}

}  // namespace
