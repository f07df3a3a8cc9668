#pragma once

#include <string>
#include <string_view>

// Writes to a file descriptor it owns through a large buffer. Once a write
// fails every later one is skipped and Close reports the failure.
class BufferedFileWriter {
public:
    BufferedFileWriter() = default;
    BufferedFileWriter(const BufferedFileWriter&) = delete;
    BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;
    ~BufferedFileWriter();

    // Creates or truncates `path` (mode 0666 before the umask).
    bool Create(const std::string& path);
    // Takes over an open descriptor.
    void Attach(int fd);
    bool IsOpen() const { return fd_ >= 0; }

    void Write(std::string_view text);
    bool Flush();
    // Flushes, optionally syncs to disk, closes; false if anything failed.
    bool Close(bool sync = false);
    bool Failed() const { return failed_; }

private:
    int fd_ = -1;
    bool failed_ = false;
    std::string buffer_;
};
