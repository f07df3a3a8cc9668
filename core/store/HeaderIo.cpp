/*
 * Moves small fixed-size header values through a file descriptor. The integer and flag helpers
 * build on the exact transfers and set the caller's variable only after a full read, so a failed
 * one leaves it unchanged. Values follow one another at the descriptor's offset, so they must be
 * read in the order they were written.
 */
#include "store/HeaderIo.h"

#include <unistd.h>

#include <cerrno>

#include "files/LittleEndian.h"

bool ReadExact(int fd, void* buffer, std::size_t size) {
    if (fd < 0) {
        return false;
    }
    ssize_t got;
    // Only a call interrupted before it moved a byte is repeated; 3 bytes of 4 give false with the
    // offset already advanced.
    do {
        got = ::read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got >= 0 && static_cast<std::size_t>(got) == size;
}

bool WriteExact(int fd, const void* buffer, std::size_t size) {
    if (fd < 0) {
        return false;
    }
    ssize_t put;
    do {
        put = ::write(fd, buffer, size);
    } while (put < 0 && errno == EINTR);
    return put >= 0 && static_cast<std::size_t>(put) == size;
}

bool ReadInt32Le(int fd, std::int32_t& value) {
    std::uint8_t bytes[4];
    if (!ReadExact(fd, bytes, sizeof bytes)) {
        return false;
    }
    value = static_cast<std::int32_t>(LoadLittleEndian<4>(bytes));
    return true;
}

bool WriteInt32Le(int fd, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return WriteExact(fd, bytes, sizeof bytes);
}

bool ReadFlag(int fd, bool& flag) {
    unsigned char byte = 0;
    if (!ReadExact(fd, &byte, 1)) {
        return false;
    }
    flag = byte != 0;
    return true;
}

bool WriteFlag(int fd, bool flag) {
    const unsigned char byte = flag ? 1 : 0;
    return WriteExact(fd, &byte, 1);
}
