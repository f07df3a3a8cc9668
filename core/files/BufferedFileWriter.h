#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writes to a file descriptor it owns through a large buffer. Once a write
// fails every later one is skipped and Close reports the failure; Error keeps
// the system's reason.
class BufferedFileWriter {
public:
    BufferedFileWriter() = default;
    BufferedFileWriter(const BufferedFileWriter&) = delete;
    BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;
    ~BufferedFileWriter();

    // Takes over an open descriptor.
    void Attach(int fd);
    // Has the system start writing each block to disk as soon as it is
    // written (a regular file that will be synced), so that the sync at the
    // end waits for little more than the last blocks.
    void WriteBehind() { writeBehind_ = true; }
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Buffers the text; a text of a quarter block or more goes out at once,
    // as it stands, after what was buffered.
    void Write(std::string_view text);
    bool Flush();
    // Flushes and syncs the file to disk.
    bool Sync();
    // Flushes and closes; false if anything failed since Attach.
    bool Close();
    bool Failed() const { return error_ != 0; }
    // The errno of the first failure, 0 when none.
    int Error() const { return error_; }

private:
    // Large blocks: a database of a hundred megabytes goes out in a hundred writes.
    static constexpr std::size_t kFlushAt = 1 << 20;

    void Fail(int error);
    // Writes the bytes where the file stands now, and has the system start on
    // them where asked to.
    void WriteOut(std::string_view bytes);

    int fd_ = -1;
    int error_ = 0;
    bool writeBehind_ = false;
    // Bytes written so far: where the next block starts in the file.
    std::uint64_t written_ = 0;
    std::string buffer_;
};
