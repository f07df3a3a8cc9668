#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "text/TerminalText.h"

namespace {

constexpr std::chrono::milliseconds kEvery(250);
constexpr std::size_t kShownPath = 50;

}  // namespace

TerminalProgress::TerminalProgress(const TaskProgress& progress, std::string items)
    : progress_(progress), items_(std::move(items)) {
    if (::isatty(STDERR_FILENO) == 0) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        thread_ = std::jthread([this, start](const std::stop_token& stop) {
            std::unique_lock lock(mutex_);
            // Wakes every kEvery to show the line, at once when asked to stop.
            while (!wake_.wait_for(lock, stop, kEvery, [&stop] { return stop.stop_requested(); })) {
                Show(std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                         .count());
            }
        });
    } catch (const std::exception&) {
        // No thread, no progress line: the scan itself goes on.
    }
}

TerminalProgress::~TerminalProgress() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void TerminalProgress::Say(const std::string& line) {
    const std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s%s\n", thread_.joinable() ? "\r\033[K" : "", line.c_str());
    std::fflush(stderr);
}

void TerminalProgress::Show(double seconds) const {
    // Nothing yet: the files are still being listed, or none was started.
    const std::size_t total = progress_.Total();
    const std::size_t done = progress_.Done();
    if (total == 0 && done == 0) {
        return;
    }
    // One short line whatever the name holds: no control characters reach
    // the terminal, and the tail of a long path is what tells files apart.
    std::string file = EscapedForTerminal(progress_.Current(), LineBreaks::Escape);
    if (file.size() > kShownPath) {
        std::size_t from = file.size() - kShownPath + 3;
        // Not inside a character.
        while (from < file.size() && (static_cast<unsigned char>(file[from]) & 0xC0) == 0x80) {
            ++from;
        }
        file = "..." + file.substr(from);
    }
    const std::string all = total == 0 ? "" : " of " + std::to_string(total);
    std::string rate;
    if (const std::uint64_t bytes = progress_.Bytes(); bytes > 0 && seconds > 0) {
        char text[48];
        std::snprintf(text, sizeof text, ", %.1f MB a second",
                      static_cast<double>(bytes) / 1e6 / seconds);
        rate = text;
    }
    std::fprintf(stderr, "\r\033[K%zu%s %s%s%s%s", done, all.c_str(), items_.c_str(), rate.c_str(),
                 file.empty() ? "" : ", ", file.c_str());
    std::fflush(stderr);
}
