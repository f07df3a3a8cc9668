#include "files/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "files/FolderSync.h"
#include "files/WritePermission.h"

namespace {

constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

// Short whatever the target's name, so a name of 255 bytes can still be
// replaced, and the same for every writer of one file, so leftovers are found.
std::string TemporaryPrefix(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    char text[24];
    std::snprintf(text, sizeof text, ".ruvo-%08x-", static_cast<unsigned>(hash));
    return text;
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        suffix.push_back(kLetters[pick(random)]);
    }
    return suffix;
}

// Calls `take` with fresh names until it takes one; false with errno set when
// it fails otherwise than with EEXIST, or every name was taken.
template <typename Take>
bool TakeFreeName(const std::string& prefix, std::string& name, Take take) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = prefix + RandomSuffix();
        if (take(candidate)) {
            name = candidate;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether `name` is one of the temporary names TemporaryPrefix and
// RandomSuffix make, for any target.
bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view kStart = ".ruvo-";
    constexpr std::size_t kHashLength = 8;
    if (name.size() != kStart.size() + kHashLength + 1 + kSuffixLength ||
        !name.starts_with(kStart) || name[kStart.size() + kHashLength] != '-') {
        return false;
    }
    const std::string_view hash = name.substr(kStart.size(), kHashLength);
    const std::string_view suffix = name.substr(kStart.size() + kHashLength + 1);
    return hash.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary files in the folder that no writer holds any more,
// whichever file they were for: a writer locks its file for its whole life,
// and a killed one lets go.
void RemoveLeftovers(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> list(::fdopendir(listing), ::closedir);
    if (!list) {
        ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(list.get())) {
        const std::string_view name = entry->d_name;
        if (IsTemporaryName(name)) {
            names.emplace_back(name);
        }
    }
    for (const std::string& name : names) {
        const UniqueFd leftover(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (leftover.IsValid() && ::fstat(leftover.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(leftover.Get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

// A file with no name in the folder; it gets one only in LinkUnnamed.
int OpenUnnamed(int folder, mode_t mode) {
    UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!fd.IsValid()) {
        return -1;
    }
    // Naming the file goes through /proc; without it only a named file will do.
    if (::access(ProcPath(fd.Get()).c_str(), F_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    ::flock(fd.Get(), LOCK_EX);
    return fd.Release();
}

int OpenNamed(int folder, const std::string& prefix, mode_t mode, std::string& name) {
    int opened = -1;
    TakeFreeName(prefix, name, [&](const std::string& candidate) {
        UniqueFd fd(::openat(folder, candidate.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.IsValid()) {
            return false;
        }
        ::flock(fd.Get(), LOCK_EX);
        // Another writer clearing leftovers may have removed it before the lock.
        struct stat info {};
        if (::fstat(fd.Get(), &info) == 0 && info.st_nlink == 0) {
            errno = EEXIST;
            return false;
        }
        opened = fd.Release();
        return true;
    });
    return opened;
}

bool LinkUnnamed(int fd, int folder, const std::string& prefix, std::string& name) {
    const std::string source = ProcPath(fd);
    return TakeFreeName(prefix, name, [&](const std::string& candidate) {
        return ::linkat(AT_FDCWD, source.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    });
}

// As far as this process may: only root may give a file away, and an owner
// may pass it only to a group it belongs to. Where neither is allowed the file
// is this process's, as any file it makes.
void KeepOwner(int fd, const struct stat& info) {
    [[maybe_unused]] const bool kept = ::fchown(fd, info.st_uid, info.st_gid) == 0 ||
                                       ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
}

bool CannotMakeUnnamed(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target, Links links, Staging staging)
    : path_(std::move(target)), links_(links), staging_(staging) {}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

bool AtomicFileWriter::Open() {
    Discard();
    error_ = 0;
    const bool found = links_ == Links::Follow ? FindWriteTarget(path_, target_)
                                               : FindOwnNameWriteTarget(path_, target_);
    if (!found) {
        return Fail(errno);
    }
    if (target_.kind == WriteTarget::Kind::Replace) {
        return OpenReplacement();
    }
    if (target_.kind == WriteTarget::Kind::Descriptor) {
        const int fd = ::fcntl(target_.descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            return Fail(errno);
        }
        out_.Attach(fd);
        return true;
    }
    // A regular file here is one no link text leads to, such as a deleted one behind /proc.
    const int truncate = S_ISREG(target_.info.st_mode) ? O_TRUNC : 0;
    const int fd = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | truncate);
    if (fd < 0) {
        return Fail(errno);
    }
    out_.Attach(fd);
    return true;
}

bool AtomicFileWriter::OpenReplacement() {
    // The rename would replace the file whatever its mode says.
    if (target_.exists && !ProcessMayWriteFile(target_.info)) {
        return Fail(EACCES);
    }
    folder_.Reset(::open(target_.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.IsValid()) {
        return Fail(errno);
    }
    prefix_ = TemporaryPrefix(target_.name);
    RemoveLeftovers(folder_.Get());
    // An existing file's mode is set once the text is safe from other eyes.
    const mode_t mode = target_.exists ? 0600 : 0666;
    int fd = staging_ == Staging::Unnamed ? OpenUnnamed(folder_.Get(), mode) : -1;
    if (fd < 0 && (staging_ == Staging::Named || CannotMakeUnnamed(errno))) {
        fd = OpenNamed(folder_.Get(), prefix_, mode, temporary_);
    }
    if (fd < 0) {
        return Fail(errno);
    }
    out_.Attach(fd);
    out_.WriteBehind();
    if (target_.exists) {
        KeepOwner(fd, target_.info);
        if (::fchmod(fd, target_.info.st_mode & 07777) != 0) {
            return Fail(errno);
        }
    }
    return true;
}

bool AtomicFileWriter::Prepare() {
    if (prepared_) {
        return true;
    }
    if (!out_.IsOpen()) {
        return Fail(error_ != 0 ? error_ : EBADF);
    }
    const bool replace = target_.kind == WriteTarget::Kind::Replace;
    if (!(replace ? out_.Sync() : out_.Flush())) {
        return Fail(out_.Error());
    }
    if (replace && temporary_.empty() &&
        !LinkUnnamed(out_.Fd(), folder_.Get(), prefix_, temporary_)) {
        return Fail(errno);
    }
    prepared_ = true;
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!Prepare()) {
        return false;
    }
    prepared_ = false;
    if (target_.kind != WriteTarget::Kind::Replace) {
        return out_.Close() || Fail(out_.Error());
    }
    if (::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), target_.name.c_str()) != 0) {
        return Fail(errno);
    }
    temporary_.clear();
    // Synced before the rename; the lock held until now kept it from being taken
    // for a leftover.
    out_.Close();
    // The new name lasts through a power cut only once the folder is on disk too.
    const UniqueFd folder(::openat(folder_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    folder_.Reset();
    if (folder.IsValid() && SyncFolder(folder.Get()) != 0 && errno != EINVAL) {
        return Fail(errno);
    }
    return true;
}

bool AtomicFileWriter::Fail(int error) {
    if (error_ == 0) {
        error_ = error != 0 ? error : EIO;
    }
    Discard();
    errno = error_;
    return false;
}

void AtomicFileWriter::Discard() {
    const int error = errno;
    out_.Close();
    if (!temporary_.empty()) {
        ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
        temporary_.clear();
    }
    folder_.Reset();
    prepared_ = false;
    errno = error;
}
