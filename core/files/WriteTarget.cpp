/*
 * Decides how a write to a path is to be done: through a descriptor this process holds, directly
 * to the path, or by replacing a name in a folder. FindWriteTarget walks the links by their texts
 * and checks the end against the file that stat reached. FindOwnNameWriteTarget leaves a link at
 * the path itself unfollowed. Both reset the target first and return false with errno set on
 * failure.
 */
#include "files/WriteTarget.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// The descriptor of this process that a path names ("/proc/self/fd/1",
// "/dev/fd/1", "/proc/<this pid>/fd/1"), when it is open for writing.
std::optional<int> OwnDescriptor(std::string_view path) {
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view folder :
         {std::string_view("/proc/self/fd/"), std::string_view("/proc/thread-self/fd/"),
          std::string_view("/dev/fd/"), std::string_view(self)}) {
        if (!path.starts_with(folder)) {
            continue;
        }
        const std::string_view digits = path.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        // All that follows the folder must be a number: "/dev/fd/1" gives 1, while "/dev/fd/" and
        // "/dev/fd/1/x" give none.
        if (error != std::errc() || end != digits.data() + digits.size() || fd < 0) {
            return std::nullopt;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            return std::nullopt;
        }
        return fd;
    }
    return std::nullopt;
}

// Reads link texts until a path that is no link (or does not exist), or
// that names a descriptor of this process (whose link text names its file,
// not the descriptor).
bool FollowLinks(std::string path, std::string& end, std::optional<int>& descriptor) {
    std::vector<char> text(PATH_MAX);
    // The bound is inclusive, so the path reached after 40 links is still looked at; only when it
    // is a link too does the walk fail.
    for (int links = 0; links <= kMaxLinks; ++links) {
        descriptor = OwnDescriptor(path);
        struct stat info {};
        // A failed lstat ends the walk with success, because the path may be that of a file still
        // to be made.
        if (descriptor || ::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            end = std::move(path);
            return true;
        }
        const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
        if (size < 0) {
            return false;
        }
        // readlink cuts a long text without an error, so a full buffer may hold only part of it.
        if (static_cast<std::size_t>(size) >= text.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(text.data(), static_cast<std::size_t>(size));
        const std::size_t slash = path.rfind('/');
        // A relative link counts from the folder that holds it: "/a/b" with the text "c/d" leads
        // to "/a/c/d".
        path = link.starts_with('/') || slash == std::string::npos
                   ? link
                   : path.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}

bool SameNode(const std::string& path, const struct stat& node) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && info.st_dev == node.st_dev &&
           info.st_ino == node.st_ino;
}

// A Replace target at `path`: its folder and last component.
bool SplitReplaced(std::string path, WriteTarget& target) {
    const std::size_t slash = path.rfind('/');
    // "x" gives folder "." and name "x", "/x" gives "/" and "x", and "a/b" gives "a" and "b".
    target.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    target.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (target.name.empty()) {
        errno = EISDIR;
        return false;
    }
    target.path = std::move(path);
    return true;
}

}  // namespace

bool FindWriteTarget(const std::string& path, WriteTarget& target) {
    target = WriteTarget();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    target.exists = ::stat(path.c_str(), &target.info) == 0;
    // ENOENT goes on, also for a link whose target is missing: the place to write is then that
    // target's name.
    if (!target.exists && errno != ENOENT) {
        return false;
    }
    if (target.exists && S_ISDIR(target.info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    std::string end;
    std::optional<int> descriptor;
    if (!FollowLinks(path, end, descriptor)) {
        return false;
    }
    if (descriptor) {
        target.kind = WriteTarget::Kind::Descriptor;
        target.descriptor = *descriptor;
        target.path = path;
        return true;
    }
    // A link text may name another file than the kernel reached, as under /proc for a deleted
    // file; replacing that name would miss the open file, so the path is written directly.
    if (target.exists && (!S_ISREG(target.info.st_mode) || !SameNode(end, target.info))) {
        target.kind = WriteTarget::Kind::Direct;
    }
    if (target.kind == WriteTarget::Kind::Direct) {
        target.path = path;
        return true;
    }
    return SplitReplaced(std::move(end), target);
}

bool FindOwnNameWriteTarget(const std::string& path, WriteTarget& target) {
    target = WriteTarget();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // lstat looks at the entry itself, so a link, even to a folder, passes with exists left false
    // and its own name as the target.
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            return false;
        }
    } else if (S_ISDIR(entry.st_mode)) {
        errno = EISDIR;
        return false;
    } else if (S_ISREG(entry.st_mode)) {
        // Only a regular file's mode and owner carry over to its replacement.
        target.exists = true;
        target.info = entry;
    }
    return SplitReplaced(path, target);
}
