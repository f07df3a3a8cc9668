/*
 * Checks MayWriteFile against a table of modes, owners and callers. One class of bits decides: the
 * owner's if the uid matches, else the group's if the gid or a supplementary group matches, else
 * the others'. Uid 0 may write whatever the bits say.
 */
#include <gtest/gtest.h>

#include <vector>

#include "files/WritePermission.h"

namespace {

TEST(WritePermission, FollowsTheOneClassOfBitsThatApplies) {
    // In 0466 the owner is refused although group and others may write: the first digit, 4, lacks
    // the write bit 2.
    const struct {
        mode_t mode;
        uid_t owner;
        gid_t group;
        uid_t uid;
        gid_t gid;
        std::vector<gid_t> groups;
        bool may;
        const char* why;
    } cases[] = {
        {0644, 1000, 1000, 1000, 1000, {}, true, "the owner, with its write bit"},
        {0444, 1000, 1000, 1000, 1000, {}, false, "the owner, without it"},
        {0466, 1000, 100, 1000, 100, {}, false, "only the owner's bits count for the owner"},
        {0464, 1000, 100, 2000, 100, {}, true, "a member of the group by its own group"},
        {0646, 1000, 100, 2000, 100, {}, false, "only the group's bits count for a member"},
        {0464, 1000, 100, 2000, 2000, {7, 100}, true, "a member by a supplementary group"},
        {0646, 1000, 100, 2000, 2000, {7}, true, "anyone else, by the others' bits"},
        {0664, 1000, 100, 2000, 2000, {7}, false, "anyone else, without them"},
        {0444, 1000, 1000, 0, 0, {}, true, "root, over a read-only file"},
        {0000, 65534, 65534, 0, 0, {}, true, "root, over a file without any bits"},
    };
    for (const auto& c : cases) {
        // Filled by hand, so the cases need neither real files nor other users.
        struct stat info {};
        info.st_mode = S_IFREG | c.mode;
        info.st_uid = c.owner;
        info.st_gid = c.group;
        EXPECT_EQ(MayWriteFile(info, c.uid, c.gid, c.groups), c.may) << c.why;
    }
}

}  // namespace
