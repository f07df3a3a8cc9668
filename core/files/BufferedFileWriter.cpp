/*
 * Small texts gather in buffer_ and go out in blocks; large ones bypass it after a flush, which
 * keeps the bytes in order. The first error stays in error_ until the next Attach, so a caller can
 * write freely and check once at Sync or Close. Attach also clears write-behind, so WriteBehind
 * has to be called after it.
 */
#include "files/BufferedFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take fewer bytes than asked: after 4096 of 10000, the loop goes on with the
        // other 5904.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

BufferedFileWriter::~BufferedFileWriter() {
    Close();
}

void BufferedFileWriter::Attach(int fd) {
    Close();
    error_ = 0;
    fd_ = fd;
    writeBehind_ = false;
    written_ = 0;
}

void BufferedFileWriter::Write(std::string_view text) {
    if (fd_ < 0 || Failed()) {
        return;
    }
    if (text.size() >= kFlushAt / 4) {
        if (Flush()) {
            WriteOut(text);
        }
        return;
    }
    // Room for a block and the text that passes it, so the buffer never moves as it fills.
    if (buffer_.capacity() < 2 * kFlushAt) {
        buffer_.reserve(2 * kFlushAt);
    }
    // At most 1048575 bytes wait here and fewer than 262144 join them, which fits the 2097152
    // reserved.
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) {
        Flush();
    }
}

bool BufferedFileWriter::Flush() {
    if (fd_ < 0) {
        Fail(EBADF);
        return false;
    }
    WriteOut(buffer_);
    buffer_.clear();
    return !Failed();
}

void BufferedFileWriter::WriteOut(std::string_view bytes) {
    if (!Failed() && !WriteAll(fd_, bytes.data(), bytes.size())) {
        Fail(errno);
    }
    if (!Failed() && writeBehind_ && !bytes.empty()) {
        // Only advice: where the system cannot take it, the sync does it all.
        const int error = errno;
        ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()),
                          SYNC_FILE_RANGE_WRITE);
        errno = error;
    }
    written_ += bytes.size();
}

bool BufferedFileWriter::Sync() {
    if (Flush() && ::fsync(fd_) != 0) {
        Fail(errno);
    }
    return !Failed();
}

bool BufferedFileWriter::Close() {
    if (fd_ < 0) {
        return !Failed();
    }
    Flush();
    // Runs even when the flush failed, so the descriptor is not leaked.
    if (::close(fd_) != 0) {
        Fail(errno);
    }
    fd_ = -1;
    return !Failed();
}

void BufferedFileWriter::Fail(int error) {
    if (error_ == 0) {
        // Zero in error_ means no failure, so an error without an errno is kept as EIO.
        error_ = error != 0 ? error : EIO;
    }
}
