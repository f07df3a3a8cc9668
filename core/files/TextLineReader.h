#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "text/Limits.h"

// Reads a file the way text-mode fgets into a fixed buffer does: CR LF pairs
// become LF, and each piece ends after an LF or once the buffer is full.
class TextLineReader {
public:
    static constexpr std::size_t kDefaultPiece = kMaxLinePiece;

    explicit TextLineReader(int fd, std::size_t maxPiece = kDefaultPiece);
    // Reads the bytes of the file from `begin` up to `end` (or up to its end
    // when there is no `end`) at their offsets, leaving the descriptor's own
    // offset alone, so that readers on other threads may share it.
    TextLineReader(int fd, std::uint64_t begin, std::optional<std::uint64_t> end,
                   std::size_t maxPiece = kDefaultPiece);
    // Reads bytes already in memory (they must outlive the reader), with the same pieces.
    explicit TextLineReader(std::string_view bytes, std::size_t maxPiece = kDefaultPiece);

    // The next piece, its LF included when the line ended inside it; false at
    // the end of the file or on a read error.
    bool Next(std::string& piece);
    // The next line whole, its LF included, when it holds at most one byte
    // less than a piece; a longer line gives its first piece less one byte,
    // with `cut` set, and its rest is passed over, never taken for lines of
    // its own.
    bool NextLine(std::string& line, bool& cut);

private:
    int Peek();
    bool Refill();

    int fd_;
    std::size_t maxPiece_;
    // The offset of the next read, when the reader reads by offset.
    std::optional<std::uint64_t> offset_;
    std::optional<std::uint64_t> end_;
    // Filled by each read before it is looked at, so never zeroed; none when
    // the bytes are in memory.
    std::unique_ptr<char[]> buffer_;
    const char* data_ = nullptr;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
};
