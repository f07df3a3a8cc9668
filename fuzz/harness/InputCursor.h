#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Takes a fuzz input apart from the front: numbers read past its end are 0.
class InputCursor {
public:
    InputCursor(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (rest_.empty()) {
            return 0;
        }
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }

    // Little-endian.
    std::uint32_t Word() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= std::uint32_t{Byte()} << shift;
        }
        return value;
    }

    // The text up to the first `separator` (all that is left when there is
    // none), moving past the separator.
    std::string_view Until(char separator) {
        const std::size_t end = rest_.find(separator);
        const std::string_view text = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return text;
    }

    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};
