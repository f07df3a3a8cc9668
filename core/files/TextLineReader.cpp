/*
 * Cuts a byte stream into bounded pieces with CR LF turned into LF. Next copies runs out of data_
 * between position_ and length_, and calls Refill once the two meet; Peek does the same for a
 * single byte. Memory input uses the same path, with data_ on the caller's bytes and ended_ set
 * from the start, so that Refill has nothing to fetch.
 */
#include "files/TextLineReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "text/ByteScan.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

TextLineReader::TextLineReader(int fd, std::size_t maxPiece)
    : fd_(fd),
      maxPiece_(maxPiece),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      data_(buffer_.get()) {}

TextLineReader::TextLineReader(int fd, std::uint64_t begin, std::optional<std::uint64_t> end,
                               std::size_t maxPiece)
    : TextLineReader(fd, maxPiece) {
    offset_ = begin;
    end_ = end;
}

TextLineReader::TextLineReader(std::string_view bytes, std::size_t maxPiece)
    : fd_(-1), maxPiece_(maxPiece), data_(bytes.data()), length_(bytes.size()), ended_(true) {}

bool TextLineReader::Refill() {
    if (ended_ || fd_ < 0) {
        return false;
    }
    std::size_t wanted = kBufferSize;
    if (end_) {
        // Never asks past end_: with the offset at 100 and the end at 130, 30 bytes are wanted; at
        // 130, none, which ends the reader below like the end of the file.
        wanted = *offset_ >= *end_
                     ? 0
                     : static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *end_ - *offset_));
    }
    ssize_t got = 0;
    while (wanted > 0) {
        got = offset_ ? ::pread(fd_, buffer_.get(), wanted, static_cast<off_t>(*offset_))
                      : ::read(fd_, buffer_.get(), wanted);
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
    position_ = 0;
    length_ = static_cast<std::size_t>(got);
    return true;
}

int TextLineReader::Peek() {
    if (position_ == length_ && !Refill()) {
        return -1;
    }
    return static_cast<unsigned char>(data_[position_]);
}

bool TextLineReader::NextLine(std::string& line, bool& cut) {
    if (!Next(line)) {
        return false;
    }
    // With maxPiece_ 4, "abcdef" and its LF come first as "abcd", which is cut; the loop drops
    // "ef" and the LF, and the line becomes "abc".
    cut = line.size() == maxPiece_ && line.back() != '\n';
    if (cut) {
        std::string rest;
        while (rest.empty() || rest.back() != '\n') {
            if (!Next(rest)) {
                break;
            }
        }
        line.pop_back();
    }
    return true;
}

bool TextLineReader::Next(std::string& piece) {
    piece.clear();
    while (piece.size() < maxPiece_) {
        if (position_ == length_ && !Refill()) {
            break;
        }
        // Copy the run up to the next CR or LF (or the piece's end) at once.
        const char* start = data_ + position_;
        const std::size_t available = std::min(length_ - position_, maxPiece_ - piece.size());
        const char* const end = start + available;
        const char* stop = start + FindFirstByteOf(std::string_view(start, available), "\n\r");
        piece.append(start, stop);
        position_ += static_cast<std::size_t>(stop - start);
        // No CR or LF in the run: either the buffer is used up or the piece is full, and the loop
        // condition tells which.
        if (stop == end) {
            continue;
        }
        // Taken before Peek, which may refill the buffer under `stop`.
        const char found = *stop;
        ++position_;
        // Peek also finds the LF of a pair split between two reads. A CR without an LF after it is
        // kept as an ordinary byte.
        if (found == '\r' && Peek() == '\n') {
            ++position_;
            piece.push_back('\n');
            break;
        }
        piece.push_back(found);
        if (found == '\n') {
            break;
        }
    }
    return !piece.empty();
}
