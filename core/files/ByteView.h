#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/LittleEndian.h"

// Little-endian reads from a buffer that answer "absent" for any offset
// whose bytes do not all lie inside it, so an offset taken from the
// buffer's own bytes can never lead a read outside it.
class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    std::size_t Size() const { return size_; }
    // The `count` bytes from `offset` all lie inside.
    bool Holds(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    std::optional<std::uint16_t> Le16(std::uint64_t offset) const { return Load<2>(offset); }
    std::optional<std::uint32_t> Le32(std::uint64_t offset) const { return Load<4>(offset); }

private:
    template <std::size_t Size>
    std::optional<decltype(LoadLittleEndian<Size>(nullptr))> Load(std::uint64_t offset) const {
        if (bytes_ == nullptr || !Holds(offset, Size)) {
            return std::nullopt;
        }
        return LoadLittleEndian<Size>(bytes_ + offset);
    }

    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
};
