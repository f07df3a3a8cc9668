/*
 * Lists the entries of one folder that match a pattern. The first Next goes through Start, which
 * splits prefix and pattern into a folder and a name pattern and opens the folder; later ones go
 * straight to Advance, which reads on to the next match and fills current_. FormatEntryLine reads
 * current_, so it needs a Next that returned true.
 */
#include "files/DirectoryWalker.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "text/AnsiText.h"

namespace {

bool MatchFrom(const char* name, const char* pattern) {
    // Iterative matcher with backtracking to the last "*".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern != '\0' && AnsiToLower(*pattern) == AnsiToLower(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            // The last star takes one more character and the rest of the pattern starts over. With
            // "abcbd" and "a*bd", "b" matches but "d" fails on "c"; resume moves to "c", then to
            // the second "b", where "bd" fits.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain: "ab" fits "ab**"
    // but not "ab?".
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == '\0';
}

std::uint32_t AttributesOf(const struct stat& info) {
    std::uint32_t attributes =
        S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
    // Only the owner's write bit counts, whoever runs the process: mode 0555 is read-only, 0644 is
    // not.
    if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= kFileAttributeReadOnly;
    }
    return attributes;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
    return pattern == "*.*" || MatchFrom(name.c_str(), pattern.c_str());
}

CDirectoryWalker::~CDirectoryWalker() {
    if (search_ != nullptr) {
        ::closedir(search_);
    }
}

bool CDirectoryWalker::Next() {
    if (first_) {
        first_ = false;
        return Start();
    }
    return Advance();
}

bool CDirectoryWalker::Start() {
    const std::string joined = prefix_ + pattern_;
    const std::size_t slash = joined.rfind('/');
    folder_ = slash == std::string::npos ? "." : joined.substr(0, slash == 0 ? 1 : slash);
    namePattern_ = slash == std::string::npos ? joined : joined.substr(slash + 1);
    // A pattern ending in a slash names no entry: the search ends with error_ still 0.
    if (namePattern_.empty()) {
        return false;
    }
    search_ = ::opendir(folder_.c_str());
    if (search_ == nullptr) {
        error_ = errno;
        return false;
    }
    return Advance();
}

bool CDirectoryWalker::Advance() {
    // Reached when Next is called again after Start failed to open a folder.
    if (search_ == nullptr) {
        return false;
    }
    while (true) {
        // Set just before the call: only readdir may leave it set at the end.
        errno = 0;
        const dirent* entry = ::readdir(search_);
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        if (!MatchesWildcard(name, namePattern_)) {
            continue;
        }
        const std::string path = folder_ + "/" + name;
        struct stat info {};
        // A link that leads nowhere is listed as the link itself.
        const bool leadsSomewhere = ::stat(path.c_str(), &info) == 0;
        const bool looked = leadsSomewhere || ::lstat(path.c_str(), &info) == 0;
        if (!looked) {
            // Not even the entry itself could be looked at (a folder that
            // may be listed but not searched): the folder's own listing says
            // what it is, so that opening it reports why.
            info = {};
            // The rest stays zero, so the entry shows size 0 and, having no write bit, counts as
            // read-only.
            info.st_mode = entry->d_type == DT_DIR ? S_IFDIR : 0;
        }
        bool isLink = entry->d_type == DT_LNK || S_ISLNK(info.st_mode);
        // Some file systems give no entry type. As stat followed the link, info describes its
        // target, and only lstat can tell that there is a link.
        if (entry->d_type == DT_UNKNOWN && leadsSomewhere) {
            struct stat linkInfo {};
            isLink = ::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        }
        current_.name = name;
        current_.attributes = AttributesOf(info);
        current_.size = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
        current_.lastWrite = info.st_mtime;
        current_.isLink = isLink;
        // A link that leads nowhere gets false, since lstat did look at it.
        current_.isRegularFile =
            leadsSomewhere ? S_ISREG(info.st_mode) : !looked && entry->d_type == DT_REG;
        return true;
    }
    error_ = errno;
    return false;
}

void CDirectoryWalker::OnEntry() {
    std::fputs(FormatEntryLine().c_str(), stdout);
}

std::string CDirectoryWalker::FormatEntryLine() const {
    const struct {
        char letter;
        std::uint32_t attribute;
    } columns[14] = {
        {'A', kFileAttributeArchive},
        {'C', kFileAttributeCompressed},
        {'D', kFileAttributeDirectory},
        {'.', 0},
        {'H', kFileAttributeHidden},
        {'.', 0},
        {'N', kFileAttributeNormal},
        {'R', kFileAttributeReadOnly},
        {'.', 0},
        {'.', 0},
        {'.', 0},
        {'.', 0},
        {'S', kFileAttributeSystem},
        {'T', kFileAttributeTemporary},
    };
    char attributes[15] = {};
    for (int i = 0; i < 14; ++i) {
        // Each letter keeps its own column, so a read-only folder gives "..D....R......".
        const bool present =
            columns[i].attribute != 0 && (current_.attributes & columns[i].attribute) != 0;
        attributes[i] = present ? columns[i].letter : '.';
    }
    std::tm local{};
    ::localtime_r(&current_.lastWrite, &local);
    char head[96];
    // The size column holds the low 32 bits: 5 GiB prints as 1073741824.
    std::snprintf(head, sizeof head, "%12lu  %04d-%02d-%02d  %02d:%02d:%02d  %s  ",
                  static_cast<unsigned long>(current_.size & 0xFFFFFFFFu), local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  attributes);
    // Prefix and name are added outside head, whose fixed size could not hold a long path.
    return std::string(head) + prefix_ + current_.name + "\n";
}
