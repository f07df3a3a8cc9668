#pragma once

#include <cstddef>

// Whole-size transfers for the container headers; false on any short or failed transfer.
bool ReadExact(int fd, void* buffer, std::size_t size);
bool WriteExact(int fd, const void* buffer, std::size_t size);
