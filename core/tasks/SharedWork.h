#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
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

// Threads kept for RunShared: started when work first wants them and never
// ended (the process's end takes them), so that a run costs a wake-up a
// thread rather than a thread's start. A run posts one call of its work a
// helper it wants; idle threads take them, and those not taken by the time
// the run's own thread is done are withdrawn.
class SharedWorkers {
public:
    // Never destroyed: threads still waiting at the process's end hold it.
    static SharedWorkers& Get() {
        static auto* const workers = new SharedWorkers;
        return *workers;
    }

    // Whether this thread is one of them: work they run that shares work
    // out again does it on its own thread, so no run waits for itself.
    static bool InWorker() { return inWorker_; }

    // Runs `call(context)` here and on up to `helpers` of the threads;
    // returns once every call that started has ended.
    void Run(unsigned helpers, void (*call)(void*), void* context) {
        Job job{call, context};
        {
            const std::lock_guard lock(mutex_);
            try {
                for (unsigned h = 0; h < helpers; ++h) {
                    posted_.push_back(&job);
                }
                job.posted = helpers;
                StartUpTo(posted_.size());
            } catch (const std::exception&) {
                // No room to post the calls (memory): this thread does the work alone.
                std::erase(posted_, &job);
                job.posted = 0;
            }
        }
        for (unsigned h = 0; h < job.posted; ++h) {
            wake_.notify_one();
        }
        call(context);
        std::unique_lock lock(mutex_);
        // Calls not yet taken are not needed: the work is shared out by a counter.
        const auto withdrawn = std::erase(posted_, &job);
        job.posted -= static_cast<unsigned>(withdrawn);
        done_.wait(lock, [&] { return job.ended == job.posted; });
    }

private:
    struct Job {
        void (*call)(void*);
        void* context;
        unsigned posted = 0;  // calls posted and not withdrawn
        unsigned ended = 0;   // of those, the calls that have ended
    };

    SharedWorkers() = default;

    // Starts threads until `wanted` are idle, as far as the system lets it:
    // calls no thread takes are withdrawn, so a run never waits for a
    // thread. The threads number one a core, or as many as the runs at once
    // have asked for (a scan told to read more files at once than there are
    // cores).
    void StartUpTo(std::size_t wanted) {
        while (idle_ < wanted && threads_ < std::max<std::size_t>(UsableCores(), wanted)) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::exception&) {
                // No more threads (a limit on processes, or memory): those running share the calls.
                return;
            }
            ++idle_;
            ++threads_;
        }
    }

    void Serve() {
        inWorker_ = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !posted_.empty(); });
            Job* job = posted_.front();
            posted_.pop_front();
            --idle_;
            lock.unlock();
            job->call(job->context);
            lock.lock();
            ++idle_;
            ++job->ended;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job*> posted_;
    std::size_t idle_ = 0;
    std::size_t threads_ = 0;
    static inline thread_local bool inWorker_ = false;
};

// Runs `work` on `threads` threads, this one among them, and returns when
// all are done. A thread that cannot start (a limit on processes, or
// memory), or is busy with other work, leaves its share to those running,
// so `work` must take its things from a shared counter, not from a fixed
// share. What `work` throws on any thread is thrown here once all are done
// (the first, when several throw). The threads are kept from run to run, so
// work that makes records (whose threads give back the rest of their record
// memory when they end) runs on threads of its own.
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
    if (threads > 1 && !SharedWorkers::InWorker()) {
        using Guarded = decltype(guarded);
        SharedWorkers::Get().Run(
            threads - 1, [](void* context) { (*static_cast<const Guarded*>(context))(); },
            const_cast<void*>(static_cast<const void*>(&guarded)));
    } else {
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
