#pragma once

#include <sys/stat.h>

#include <string>

// What writing to a path means once its links are followed.
struct WriteTarget {
    enum class Kind {
        // A regular file, or none yet: a new file is renamed over `path`.
        Replace,
        // A device or a FIFO, or a regular file that no link text leads to
        // (such as a deleted file behind /proc/self/fd): written in place.
        Direct,
        // A descriptor this process has open for writing, named through
        // /proc/self/fd, /dev/fd or /dev/stdout: written through it, at its
        // offset and with its flags (appending where the shell said ">>").
        Descriptor,
    };
    Kind kind = Kind::Replace;
    // Descriptor: the descriptor.
    int descriptor = -1;
    // Replace: the file the links lead to. Direct: the path as given.
    std::string path;
    // Replace: the folder holding `path` and its last component.
    std::string folder;
    std::string name;
    bool exists = false;
    struct stat info {};
};

// Follows the links of `path` (relative link texts from the link's folder) to
// what they name, which need not exist yet. False with errno set when there is
// nothing to write to: ELOOP for a link loop, EISDIR for a folder, or what the
// system said about the path.
bool FindWriteTarget(const std::string& path, WriteTarget& target);

// The same for a name the program chose itself (a fixed export name, a
// backup): whatever stands at `path`, a link among them, is replaced by a new
// file there, never written through. False with errno set for a folder or
// what the system said about the path.
bool FindOwnNameWriteTarget(const std::string& path, WriteTarget& target);
