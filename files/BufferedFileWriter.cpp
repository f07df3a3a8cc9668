/*
 * Gathers text in memory and passes it to the descriptor in large blocks, with failed_ holding the
 * first error until Attach starts afresh. Create goes through Attach, which closes the previous
 * descriptor, flushing what was still buffered for it.
 */
#include "files/BufferedFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            // A write interrupted before it took any byte can simply be repeated.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

BufferedFileWriter::~BufferedFileWriter() {
    Close();
}

bool BufferedFileWriter::Create(const std::string& path) {
    Attach(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return fd_ >= 0;
}

void BufferedFileWriter::Attach(int fd) {
    Close();
    failed_ = false;
    fd_ = fd;
}

void BufferedFileWriter::Write(std::string_view text) {
    if (fd_ < 0 || failed_) {
        return;
    }
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) {
        Flush();
    }
}

bool BufferedFileWriter::Flush() {
    if (fd_ < 0) {
        return false;
    }
    if (!failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size())) {
        failed_ = true;
    }
    // Emptied after a failure as well, as its text will not be retried.
    buffer_.clear();
    return !failed_;
}

bool BufferedFileWriter::Close(bool sync) {
    if (fd_ < 0) {
        return !failed_;
    }
    Flush();
    if (sync && !failed_ && ::fsync(fd_) != 0) {
        failed_ = true;
    }
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd_) != 0) {
        failed_ = true;
    }
    fd_ = -1;
    return !failed_;
}
