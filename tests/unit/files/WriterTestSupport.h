#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "files/UniqueFd.h"

// Writes `text` to `path` through a writer: 0, or the reason it failed.
inline int Save(const std::string& path, std::string_view text,
                AtomicFileWriter::Staging staging = AtomicFileWriter::Staging::Unnamed,
                AtomicFileWriter::Links links = AtomicFileWriter::Links::Follow) {
    AtomicFileWriter writer(path, links, staging);
    if (!writer.Open()) {
        return writer.Error();
    }
    writer.Write(text);
    return writer.Commit() ? 0 : writer.Error();
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A FIFO made at `path` and a thread reading everything written to it.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make a FIFO at " + path);
        }
        // Both ends are opened here so that neither open waits for the other.
        // Holding a writing end until Text() keeps the reader from seeing the
        // end of the text before the writer under test has even come.
        read_.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        hold_.Reset(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        if (!read_.IsValid() || !hold_.IsValid() || ::fcntl(read_.Get(), F_SETFL, 0) != 0) {
            throw std::runtime_error("cannot open the FIFO at " + path);
        }
        thread_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(read_.Get(), buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0) {
                    return;
                }
                text_.append(buffer, static_cast<std::size_t>(got));
            }
        });
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() { Text(); }

    // Everything written, once every other writer has closed the FIFO.
    const std::string& Text() {
        hold_.Reset();
        if (thread_.joinable()) {
            thread_.join();
        }
        return text_;
    }

private:
    UniqueFd read_;
    UniqueFd hold_;
    std::string text_;
    std::thread thread_;
};

// Makes at `path` a character device node with the numbers of `model` (such
// as /dev/full, whose node is only looked at). False where this process may not
// make one or the file system would not open it.
inline bool MakeDeviceLike(const std::string& path, const char* model) {
    struct stat device {};
    struct statvfs volume {};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return ::stat(model, &device) == 0 && S_ISCHR(device.st_mode) &&
           ::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_NODEV) == 0 &&
           ::mknod(path.c_str(), S_IFCHR | 0600, device.st_rdev) == 0;
}
