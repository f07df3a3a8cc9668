/*
 * Cuts the bytes of a descriptor into pieces that end at a line feed, at maxPiece_ bytes or at the
 * end of input. Next takes single bytes through Peek, which has Refill replace the buffer once it
 * is used up.
 */
#include "files/TextLineReader.h"

#include <unistd.h>

#include <cerrno>

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

TextLineReader::TextLineReader(int fd, std::size_t maxPiece)
    : fd_(fd), maxPiece_(maxPiece), buffer_(kBufferSize) {}

bool TextLineReader::Refill() {
    if (ended_) {
        return false;
    }
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    // A read error ends the input just as end of file does.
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
    return static_cast<unsigned char>(buffer_[position_]);
}

bool TextLineReader::Next(std::string& piece) {
    piece.clear();
    while (piece.size() < maxPiece_) {
        int c = Peek();
        if (c < 0) {
            break;
        }
        ++position_;
        // Peek may refill the buffer here, so a CR LF split across two reads still becomes one LF;
        // a lone CR is kept.
        if (c == '\r' && Peek() == '\n') {
            ++position_;
            c = '\n';
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') {
            break;
        }
    }
    return !piece.empty();
}
