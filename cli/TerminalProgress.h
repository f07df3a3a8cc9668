#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tasks/TaskProgress.h"

// Long work's progress on standard error while it goes on, when that is a
// terminal: files done (of all, once known), MB a second, the file being
// read. Nothing otherwise, so what scripts read stays as it is. The line
// goes at the end. The one progress line of every command.
class TerminalProgress {
public:
    // `items` names what the work counts ("files", "records").
    explicit TerminalProgress(const TaskProgress& progress, std::string items = "files");
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    ~TerminalProgress();

    // Writes a line of its own on standard error, the progress line cleared first.
    void Say(const std::string& line);

private:
    void Show(double seconds) const;

    const TaskProgress& progress_;
    const std::string items_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};
