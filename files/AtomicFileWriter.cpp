/*
 * Replaces a file by way of a temporary sibling: Open creates it and hands its descriptor to the
 * buffered writer, Write fills it, and Commit closes and renames it. A non-empty temporary_ means
 * such a file still has to be renamed or removed, which lets the destructor call Discard in every
 * state.
 */
#include "files/AtomicFileWriter.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A link is written through to the file it names, so the link itself survives.
std::string ResolveLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

mode_t NewFileMode() {
    // The process's mask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(ResolveLink(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

bool AtomicFileWriter::Open() {
    Discard();
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return false;
    }
    const mode_t mode =
        ::stat(target_.c_str(), &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
    // A rename cannot cross file systems, hence a name beside the target.
    std::string pattern = target_ + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return false;
    }
    temporary_ = pattern;
    out_.Attach(fd);
    // mkstemp creates the file for its owner alone, so the mode chosen above has to be set
    // explicitly.
    if (::fchmod(fd, mode) != 0) {
        Discard();
        return false;
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (temporary_.empty()) {
        return false;
    }
    // The synced close comes first: it reports any earlier failed write and so stops the rename
    // from putting an incomplete file in place.
    if (!out_.Close(true) || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFileWriter::Discard() {
    out_.Close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
