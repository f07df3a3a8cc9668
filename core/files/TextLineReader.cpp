#include "files/TextLineReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Large enough that a read costs little beside its bytes, small enough to
// stay in the core's cache while its lines are parsed.
constexpr std::size_t kBufferSize = 1 << 18;

// The first LF from `from` up to `end`, or null; an empty range may have no bytes at all.
const char* FindLf(const char* from, const char* end) {
    if (from == end) {
        return nullptr;
    }
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

}  // namespace

TextLineReader::TextLineReader(int fd, std::size_t maxLine)
    : fd_(fd),
      maxLine_(maxLine),
      // Room for a whole line, the CR and LF that may end it, and more.
      capacity_(std::max(kBufferSize, 2 * (maxLine + 2))),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)),
      data_(buffer_.get()) {}

TextLineReader::TextLineReader(int fd, std::uint64_t begin, std::optional<std::uint64_t> end,
                               std::size_t maxLine)
    : TextLineReader(fd, maxLine) {
    offset_ = begin;
    end_ = end;
}

TextLineReader::TextLineReader(std::string_view bytes, std::size_t maxLine)
    : fd_(-1), maxLine_(maxLine), data_(bytes.data()), length_(bytes.size()), ended_(true) {}

bool TextLineReader::Refill() {
    if (ended_ || fd_ < 0) {
        return false;
    }
    const std::size_t kept = length_ - position_;
    std::memmove(buffer_.get(), buffer_.get() + position_, kept);
    position_ = 0;
    length_ = kept;
    std::size_t wanted = capacity_ - kept;
    if (end_) {
        wanted = *offset_ >= *end_
                     ? 0
                     : static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *end_ - *offset_));
    }
    ssize_t got = 0;
    while (wanted > 0) {
        got = offset_ ? ::pread(fd_, buffer_.get() + kept, wanted, static_cast<off_t>(*offset_))
                      : ::read(fd_, buffer_.get() + kept, wanted);
        if (got >= 0 || errno != EINTR) {
            break;
        }
    }
    if (got > 0 && offset_) {
        *offset_ += static_cast<std::uint64_t>(got);
    }
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    length_ += static_cast<std::size_t>(got);
    return true;
}

void TextLineReader::SkipLine() {
    for (;;) {
        if (const char* lf = FindLf(data_ + position_, data_ + length_)) {
            position_ = static_cast<std::size_t>(lf - data_) + 1;
            return;
        }
        position_ = length_;
        if (!Refill()) {
            return;
        }
    }
}

bool TextLineReader::NextLine(std::string_view& line, bool& cut) {
    if (skipping_) {
        skipping_ = false;
        SkipLine();
    }
    // The bytes that decide a line: past maxLine of them, a CR and an LF
    // may still end it whole.
    const std::size_t deciding = maxLine_ + 2;
    std::size_t searched = 0;
    for (;;) {
        const char* const start = data_ + position_;
        const std::size_t available = length_ - position_;
        const std::size_t reach = std::min(available, deciding);
        if (const char* lf = FindLf(start + searched, start + reach)) {
            std::size_t size = static_cast<std::size_t>(lf - start);
            position_ += size + 1;
            if (size > 0 && start[size - 1] == '\r') {
                --size;
            }
            cut = size > maxLine_;
            line = std::string_view(start, std::min(size, maxLine_));
            return true;
        }
        searched = reach;
        if (available < deciding && Refill()) {
            continue;
        }
        // No LF within reach: a line too long, or the file's last.
        if (available == 0) {
            return false;
        }
        cut = available > maxLine_;
        line = std::string_view(data_ + position_, std::min(available, maxLine_));
        position_ += reach;
        skipping_ = available >= deciding;
        return true;
    }
}
