/*
 * Picks the one class of mode bits that applies to the given ids and tests its write bit. For the
 * process itself, getgroups is called twice, first for the count and then for the list.
 */
#include "files/WritePermission.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

bool MayWriteFile(const struct stat& info, uid_t uid, gid_t gid, std::span<const gid_t> groups) {
    if (uid == 0) {
        return true;
    }
    // The first class that matches decides alone: with mode 0466 the owner is refused, though
    // group and others may write.
    if (info.st_uid == uid) {
        return (info.st_mode & S_IWUSR) != 0;
    }
    if (info.st_gid == gid ||
        std::find(groups.begin(), groups.end(), info.st_gid) != groups.end()) {
        return (info.st_mode & S_IWGRP) != 0;
    }
    return (info.st_mode & S_IWOTH) != 0;
}

bool ProcessMayWriteFile(const struct stat& info) {
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (!groups.empty()) {
        // -1 (the list grew meanwhile) leaves no group rather than a guessed one.
        const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
        groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    }
    return MayWriteFile(info, ::geteuid(), ::getegid(), groups);
}
