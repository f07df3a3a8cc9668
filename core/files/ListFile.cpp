#include "files/ListFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "files/UniqueFd.h"

namespace {

constexpr std::size_t kShownBytes = 60;

// What may hold a list: a file, a pipe or a socket that another program
// feeds, or a terminal someone types into; never a folder or a device that
// never ends.
bool MayHoldAList(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ||
           ::isatty(fd) != 0;
}

std::string Shown(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes.substr(0, kShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        shown.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
    return shown + "...";
}

}  // namespace

ListFile ReadListFile(const std::string& path, char separator, std::size_t maxEntry) {
    ListFile list;
    UniqueFd opened;
    if (path != "-") {
        // Opened without waiting, so that a device is looked at before it is read.
        opened.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat info {};
        if (opened.IsValid() && ::fstat(opened.Get(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            // A FIFO opened so reads as ended while no writer has it open: wait for one.
            opened.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        } else if (opened.IsValid()) {
            ::fcntl(opened.Get(), F_SETFL, 0);
        }
        if (!opened.IsValid()) {
            list.problem = std::strerror(errno);
            return list;
        }
    }
    const int fd = opened.IsValid() ? opened.Get() : STDIN_FILENO;
    if (!MayHoldAList(fd)) {
        list.problem = "not a file, pipe or terminal";
        return list;
    }
    std::string entry;
    const auto tooLong = [&](std::string_view more) {
        list.problem = "entry " + std::to_string(list.entries.size() + 1) + " is longer than " +
                       std::to_string(maxEntry) + " bytes: " + Shown(entry + std::string(more));
        list.entries.clear();
        return list;
    };
    // Ends the entry; false when it is too long (it then stays in `entry`).
    const auto take = [&] {
        if (separator == '\n' && !entry.empty() && entry.back() == '\r') {
            entry.pop_back();
        }
        if (entry.size() > maxEntry) {
            return false;
        }
        list.entries.push_back(std::move(entry));
        entry.clear();
        return true;
    };
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            list.problem = std::strerror(errno);
            list.entries.clear();
            return list;
        }
        if (got == 0) {
            break;
        }
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t found = bytes.find(separator, at);
            const std::size_t end = found == std::string_view::npos ? bytes.size() : found;
            // One byte more than the bound may be the CR of a CR LF.
            if (entry.size() + (end - at) > maxEntry + 1) {
                return tooLong(bytes.substr(at, kShownBytes));
            }
            entry.append(bytes.substr(at, end - at));
            if (found == std::string_view::npos) {
                break;
            }
            if (!take()) {
                return tooLong("");
            }
            at = found + 1;
        }
    }
    if (!entry.empty()) {
        list.lastEnded = false;
        if (!take()) {
            return tooLong("");
        }
    }
    return list;
}
