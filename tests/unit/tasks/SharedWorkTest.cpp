#include "tasks/SharedWork.h"

#include <gtest/gtest.h>

#include <atomic>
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
