#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "text/Limits.h"

// Reads a file line by line, the lines seen in place in the reader's buffer
// rather than copied out: the lines text-mode fgets gives into a buffer
// that holds `maxLine` bytes and an LF, less their line breaks.
class TextLineReader {
public:
    explicit TextLineReader(int fd, std::size_t maxLine = kMaxReadLine);
    // Reads the bytes of the file from `begin` up to `end` (or up to its end
    // when there is no `end`) at their offsets, leaving the descriptor's own
    // offset alone, so that readers on other threads may share it.
    TextLineReader(int fd, std::uint64_t begin, std::optional<std::uint64_t> end,
                   std::size_t maxLine = kMaxReadLine);
    // Reads bytes already in memory (they must outlive the reader).
    explicit TextLineReader(std::string_view bytes, std::size_t maxLine = kMaxReadLine);

    // The next line: the bytes up to the next LF, less that LF and a CR just
    // before it (a CR anywhere else stays), or the bytes left before the end
    // of the file. A line of more than `maxLine` such bytes gives its first
    // `maxLine`, with `cut` set, and its rest is passed over, never taken
    // for lines of its own. The view holds until the next call. False at the
    // end of the file or on a read error.
    bool NextLine(std::string_view& line, bool& cut);

private:
    // Reads on after the bytes not yet looked at, which move to the
    // buffer's start; false when nothing more came.
    bool Refill();
    // Passes over the bytes up to and after the next LF.
    void SkipLine();

    int fd_;
    std::size_t maxLine_;
    // The offset of the next read, when the reader reads by offset.
    std::optional<std::uint64_t> offset_;
    std::optional<std::uint64_t> end_;
    std::size_t capacity_ = 0;
    // Filled by each read before it is looked at, so never zeroed; none when
    // the bytes are in memory.
    std::unique_ptr<char[]> buffer_;
    const char* data_ = nullptr;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
    // The line last given was cut: its rest comes first.
    bool skipping_ = false;
};
