#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The unsigned value of `Size` little-endian bytes; the caller has checked
// that they lie inside its buffer.
template <std::size_t Size>
constexpr auto LoadLittleEndian(const std::uint8_t* bytes) {
    static_assert(Size == 2 || Size == 4);
    using Value = std::conditional_t<Size == 2, std::uint16_t, std::uint32_t>;
    std::uint32_t value = 0;
    for (std::size_t i = Size; i-- > 0;) {
        value = value << 8 | bytes[i];
    }
    return static_cast<Value>(value);
}
