#include "files/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

UniqueFd OpenRegularFileForReading(const char* path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return UniqueFd();
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}
