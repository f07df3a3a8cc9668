/*
 * Checks that MakeInOrder gives the texts of all parts to the taking callback in part order and on
 * the calling thread, and that an exception from either callback comes out of the call. Expected
 * builds the reference with a plain loop over the same PartText, so a lost, repeated or swapped
 * part shows as a different string.
 */
#include "tasks/OrderedWork.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>

namespace {

// Part 7 gives 20000 times 'h' and a bar, part 27 gives "bbb|"; neighbours never share a letter,
// so swapping two changes the whole.
std::string PartText(std::size_t part) {
    // Parts of uneven cost, so that later ones are often made first.
    return std::string(part % 7 == 0 ? 20000 : 3, static_cast<char>('a' + part % 26)) + "|";
}

std::string Expected(std::size_t count) {
    std::string whole;
    for (std::size_t part = 0; part < count; ++part) {
        whole += PartText(part);
    }
    return whole;
}

TEST(MakeInOrder, TakesEveryPartOnceInOrderOnThisThread) {
    for (const unsigned threads : {0u, 1u, 2u, 4u, 9u}) {
        for (const std::size_t count : {0u, 1u, 2u, 5u, 300u}) {
            std::string whole;
            bool elsewhere = false;
            const std::thread::id self = std::this_thread::get_id();
            MakeInOrder(
                count, threads,
                [](std::size_t part, std::string& text) {
                    // The work appends, so text left over from an earlier part would be taken
                    // twice.
                    EXPECT_TRUE(text.empty());
                    text += PartText(part);
                },
                [&](std::string_view text) {
                    elsewhere = elsewhere || std::this_thread::get_id() != self;
                    whole += text;
                });
            EXPECT_EQ(whole, Expected(count)) << threads << " threads, " << count << " parts";
            EXPECT_FALSE(elsewhere);
        }
    }
}

// A failure on either side ends the work without a hang, is thrown here,
// and no part after it is taken.
TEST(MakeInOrder, AFailureEndsTheWorkAndIsThrownHere) {
    for (const unsigned threads : {1u, 3u}) {
        std::string whole;
        EXPECT_THROW(MakeInOrder(
                         200, threads,
                         [](std::size_t part, std::string& text) {
                             if (part == 50) {
                                 throw std::bad_alloc();
                             }
                             text += PartText(part);
                         },
                         [&](std::string_view text) { whole += text; }),
                     std::bad_alloc);
        // Parts 0 to 49 must all be taken, even if later ones were made before part 50 failed.
        EXPECT_EQ(whole, Expected(50)) << threads << " threads";

        std::size_t taken = 0;
        EXPECT_THROW(
            MakeInOrder(
                200, threads, [](std::size_t part, std::string& text) { text += PartText(part); },
                [&](std::string_view) {
                    if (++taken == 10) {
                        throw std::bad_alloc();
                    }
                }),
            std::bad_alloc);
        // The tenth call threw, so an eleventh would show here.
        EXPECT_EQ(taken, 10u) << threads << " threads";
    }
}

}  // namespace
