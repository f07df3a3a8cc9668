/*
 * Works out where a write to a path has to land. A regular or absent file is traced through its
 * links to a final folder and name, while anything else that is no folder, or a file the trace
 * does not lead back to, is marked Direct and keeps the path as given. Failures return false with
 * the reason in errno, left there by a system call or set here.
 */
#include "files/WriteTarget.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// Reads link texts until a path that is no link (or does not exist).
bool FollowLinks(std::string path, std::string& end) {
    std::vector<char> text(PATH_MAX);
    // One pass more than the limit, so that after 40 links the path reached can still be found to
    // be no link; a circle of links ends in ELOOP.
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            end = std::move(path);
            return true;
        }
        const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
        if (size < 0) {
            return false;
        }
        // readlink shortens a long text without an error, so a full buffer may not hold all of it.
        if (static_cast<std::size_t>(size) >= text.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(text.data(), static_cast<std::size_t>(size));
        const std::size_t slash = path.rfind('/');
        // A relative link counts from the folder holding the link: "b" read at "/x/a" gives
        // "/x/b".
        path = link.starts_with('/') || slash == std::string::npos
                   ? link
                   : path.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}

// Device and inode number together identify a file, whichever path led to it.
bool SameNode(const std::string& path, const struct stat& node) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && info.st_dev == node.st_dev &&
           info.st_ino == node.st_ino;
}

}  // namespace

bool FindWriteTarget(const std::string& path, WriteTarget& target) {
    target = WriteTarget();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    target.exists = ::stat(path.c_str(), &target.info) == 0;
    // ENOENT goes on, since a new file is a valid target; a link to a missing file also lands here
    // and is followed to the missing name.
    if (!target.exists && errno != ENOENT) {
        return false;
    }
    if (target.exists && S_ISDIR(target.info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    std::string end;
    if (target.exists && !S_ISREG(target.info.st_mode)) {
        target.kind = WriteTarget::Kind::Direct;
    } else if (!FollowLinks(path, end)) {
        return false;
    } else if (target.exists && !SameNode(end, target.info)) {
        // A link's text need not lead to the file it opens, as with entries under /proc/self/fd
        // for a deleted file.
        target.kind = WriteTarget::Kind::Direct;
    }
    if (target.kind == WriteTarget::Kind::Direct) {
        target.path = path;
        return true;
    }
    const std::size_t slash = end.rfind('/');
    // "f" gives the folder ".", "/f" gives "/", and "/d/f" gives "/d".
    target.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : end.substr(0, slash);
    target.name = slash == std::string::npos ? end : end.substr(slash + 1);
    // A path ending in a slash, such as "new/" for a missing folder, leaves no file name.
    if (target.name.empty()) {
        errno = EISDIR;
        return false;
    }
    target.path = std::move(end);
    return true;
}
