#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The cores this process may run on, at least one: those of its CPU
// affinity, which taskset and cpusets narrow, where the system says.
inline unsigned UsableCores() {
    static const unsigned cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0) {
            return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
        }
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return cores;
}

// The threads to use for work on `items` things: one a core, no more than
// the things, at least one.
inline unsigned ThreadsFor(std::size_t items, unsigned wanted = 0) {
    if (wanted == 0) {
        wanted = UsableCores();
    }
    return static_cast<unsigned>(std::clamp<std::size_t>(items, 1, wanted));
}

// Runs `work` on `threads` threads, this one among them, and returns when
// all are done. A thread that cannot start (a limit on processes, or
// memory) leaves its share to those running, so `work` must take its things
// from a shared counter, not from a fixed share. What `work` throws on any
// thread is thrown here once all are done (the first, when several throw).
template <class Work>
void RunShared(unsigned threads, const Work& work) {
    std::mutex mutex;
    std::exception_ptr failure;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        try {
            for (unsigned t = 1; t < threads; ++t) {
                workers.emplace_back(guarded);
            }
        } catch (const std::exception&) {
            // Those started and this thread share the things.
        }
        guarded();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Calls `each(i)` once for every i below `count`, on `threads` threads (0:
// one a core), in runs of `batch` places taken in turn.
template <class Each>
void ForEachShared(std::size_t count, std::size_t batch, unsigned threads, const Each& each) {
    std::atomic<std::size_t> next{0};
    batch = std::max<std::size_t>(batch, 1);
    RunShared(ThreadsFor((count + batch - 1) / batch, threads), [&] {
        for (std::size_t from = next.fetch_add(batch); from < count; from = next.fetch_add(batch)) {
            for (std::size_t i = from; i < std::min(count, from + batch); ++i) {
                each(i);
            }
        }
    });
}
