#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// What long work (a scan, a check run, Make's sampling, Shortest, lint, a
// database read) shows while it goes on, from any thread, and how it is
// stopped: the items (files, records) it will do in all, those done and
// their bytes, and the item started last.
class TaskProgress {
public:
    // Asks the work to start no further item, nor list more; items being
    // done are finished.
    void Stop() { stop_ = true; }
    bool Stopping() const { return stop_; }
    std::size_t Done() const { return done_; }
    // The items the work will do in all, once they are known (0 before, and
    // for work that finds them as it goes).
    std::size_t Total() const { return total_; }
    void SetTotal(std::size_t total) { total_ = total; }
    // For work done in several parts, each adding its own items as it starts.
    void AddToTotal(std::size_t items) { total_ += items; }
    // The item a thread of the work started last.
    std::string Current() const {
        const std::lock_guard lock(mutex_);
        return current_;
    }

    void Starting(const std::string& item) {
        const std::lock_guard lock(mutex_);
        current_ = item;
    }
    // `items` done at once, `bytes` theirs.
    void Finished(std::uint64_t bytes, std::size_t items = 1) {
        bytes_ += bytes;
        done_ += items;
    }
    // The bytes of the items done.
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    std::atomic<std::uint64_t> bytes_{0};
    mutable std::mutex mutex_;
    std::string current_;
};
