/*
 * Transfers a block with a single read or write, repeated only when a signal interrupts it before
 * any data moves. A partial transfer is not continued and counts as failure.
 */
#include "store/HeaderIo.h"

#include <unistd.h>

#include <cerrno>

bool ReadExact(int fd, void* buffer, std::size_t size) {
    if (fd < 0) {
        return false;
    }
    ssize_t got;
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
