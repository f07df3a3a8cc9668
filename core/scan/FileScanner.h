#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "scan/ScanTargets.h"
#include "scan/SignatureIndex.h"

struct FileScan {
    std::string path;
    std::vector<int> records;  // indexes into the SignatureIndex, ascending
    int error = 0;             // errno when the file could not be read
    bool notRegular = false;   // a FIFO, device or socket: not read

    bool Unread() const { return error != 0 || notRegular; }
};

// What a scan on other threads shows while it goes on, and how it is stopped.
class ScanProgress {
public:
    // Asks the scan to start no further file; those being read are finished.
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
    void Finished() { ++done_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    mutable std::mutex mutex_;
    std::string current_;
};

// Scans every target through a mapping of the whole file, several files at
// once (`threads`, 0: one per core). The results come in the targets' order.
// A target that cannot be read gets its error and no records; it stops nothing.
// With `progress`, each file is counted there, and once it is stopped the
// results hold only the files read before, still in the targets' order.
std::vector<FileScan> ScanFiles(const std::vector<ScanTarget>& targets, const SignatureIndex& index,
                                unsigned threads = 0, ScanProgress* progress = nullptr);
