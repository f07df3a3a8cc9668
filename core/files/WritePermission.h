#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <span>

// Whether a process with these effective ids and supplementary groups may
// open the file for writing, by its mode bits: the owner's bits for its
// owner, the group's bits for members of its group, the others' bits for the
// rest, and anything for root (a read-only file system still refuses root,
// but only when the new file is made).
bool MayWriteFile(const struct stat& info, uid_t uid, gid_t gid, std::span<const gid_t> groups);

// MayWriteFile for this process.
bool ProcessMayWriteFile(const struct stat& info);
