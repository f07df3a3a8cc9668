#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// What a scan on other threads shows while it goes on, and how it is stopped.
class ScanProgress {
public:
    // Asks the work to start no further file, nor list more; files being
    // read are finished.
    void Stop() { stop_ = true; }
    bool Stopping() const { return stop_; }
    std::size_t Done() const { return done_; }
    // The files the work will read in all, once they are listed (0 before).
    std::size_t Total() const { return total_; }
    void SetTotal(std::size_t total) { total_ = total; }
    // The file a scan thread started last.
    std::string Current() const {
        const std::lock_guard lock(mutex_);
        return current_;
    }

    void Starting(const std::string& path) {
        const std::lock_guard lock(mutex_);
        current_ = path;
    }
    void Finished(std::uint64_t bytes) {
        bytes_ += bytes;
        ++done_;
    }
    // The bytes of the files done.
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    std::atomic<std::uint64_t> bytes_{0};
    mutable std::mutex mutex_;
    std::string current_;
};
