/*
 * The bound socket is both the lock and its state: the constructor binds an address made of the
 * name and the user id, and a bind that fails for any reason closes the descriptor, leaving -1 for
 * "not held".
 */
#include "platform/SingleInstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
    const std::string address = name + "-" + std::to_string(::getuid());
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    // A leading NUL puts the name in the abstract namespace: no file, gone with the process.
    const std::size_t length = std::min(address.size(), sizeof socketAddress.sun_path - 1);
    std::memcpy(socketAddress.sun_path + 1, address.data(), length);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return;
    }
    // An abstract name is every byte the length covers, so only the used part is passed:
    // "app-1000" gives the family field plus 1 plus 8 bytes, without trailing zeros.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&socketAddress), size) != 0) {
        Release();
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

void SingleInstanceLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
