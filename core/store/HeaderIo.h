#pragma once

#include <cstddef>
#include <cstdint>

// Whole-size transfers for the container headers; false on any short or failed transfer.
bool ReadExact(int fd, void* buffer, std::size_t size);
bool WriteExact(int fd, const void* buffer, std::size_t size);

// A signed 32-bit value as four little-endian bytes.
bool ReadInt32Le(int fd, std::int32_t& value);
bool WriteInt32Le(int fd, std::int32_t value);
// A flag as one byte, 0 or 1 (any nonzero byte reads as set).
bool ReadFlag(int fd, bool& flag);
bool WriteFlag(int fd, bool flag);
