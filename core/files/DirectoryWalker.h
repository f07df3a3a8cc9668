#pragma once

#include <dirent.h>

#include <cstdint>
#include <ctime>
#include <string>

// Attribute bits of a folder entry, with the values the listing format expects.
enum FileAttribute : std::uint32_t {
    kFileAttributeReadOnly = 0x1,
    kFileAttributeHidden = 0x2,
    kFileAttributeSystem = 0x4,
    kFileAttributeDirectory = 0x10,
    kFileAttributeArchive = 0x20,
    kFileAttributeNormal = 0x80,
    kFileAttributeTemporary = 0x100,
    kFileAttributeCompressed = 0x800,
};

struct DirectoryEntry {
    std::string name;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::time_t lastWrite = 0;
    // What the attributes cannot say: whether the entry is a symbolic link,
    // and whether it is, or leads to, a regular file (for an entry that could
    // not be looked at, whether the folder's listing says it is one).
    bool isLink = false;
    bool isRegularFile = false;
};

// Enumerates the entries of one folder that match a pattern such as
// "folder/*.*", one per call of Next, in the order the file system gives them.
// "." and ".." and every subfolder carry kFileAttributeDirectory.
class CDirectoryWalker {
public:
    CDirectoryWalker() = default;
    CDirectoryWalker(const CDirectoryWalker&) = delete;
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;
    ~CDirectoryWalker();

    void SetPattern(const std::string& pattern) { pattern_ = pattern; }
    // Text put in front of the pattern when the search starts.
    void SetPrefix(const std::string& prefix) { prefix_ = prefix; }

    bool Next();
    const DirectoryEntry& Current() const { return current_; }
    // The errno of a folder that could not be opened or read to its end;
    // 0 when Next ended at the last entry.
    int Error() const { return error_; }

    // Writes the listing line of the current entry to standard output.
    virtual void OnEntry();
    std::string FormatEntryLine() const;

private:
    bool Start();
    bool Advance();

    DIR* search_ = nullptr;
    bool first_ = true;
    std::string pattern_;
    DirectoryEntry current_;
    std::string prefix_;
    std::string folder_;
    std::string namePattern_;
    int error_ = 0;
};

// Whether a name matches a pattern of "*" and "?" wild cards, ignoring letter
// case; "*.*" matches every name, with or without a dot.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

// A folder's path with an entry's name after it, with one "/" between.
std::string JoinPath(const std::string& folder, const std::string& name);
