#pragma once

#include <cstring>
#include <string_view>

// Position of the first byte of `text` that is one of `set`, or text.size().
// One vectorised memchr pass per byte of the set, each over what is left
// before the best position so far: much faster than a loop over the text
// for the few-byte sets line handling uses. The byte likely to come first
// goes first in `set`, so that the later passes are short.
inline std::size_t FindFirstByteOf(std::string_view text, std::string_view set) {
    std::size_t end = text.size();
    if (end == 0) {
        return 0;  // an empty view may have no data to search
    }
    for (const char c : set) {
        if (const void* found = std::memchr(text.data(), c, end)) {
            end = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        }
    }
    return end;
}
