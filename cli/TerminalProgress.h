#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "scan/ScanProgress.h"

// A scan's progress on standard error while it goes on, when that is a
// terminal: files done of all, MB a second, the file being read. Nothing
// otherwise, so what scripts read stays as it is. The line goes at the end.
class TerminalProgress {
public:
    explicit TerminalProgress(const ScanProgress& progress);
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    ~TerminalProgress();

private:
    void Show(double seconds) const;

    const ScanProgress& progress_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};
