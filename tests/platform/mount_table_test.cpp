/*
 * Tests mount-table parsing and the local-filesystem check. parseMountInfo reads mountinfo-style
 * text, taking each line's mount point with its octal escapes decoded and the type after the "-"
 * separator, and drops malformed lines. isOnLocalFileSystem judges a path by the innermost mount
 * covering it, letting a later listing of the same point win. isLocalFileSystemType counts network
 * and FUSE types as not local.
 */
#include <gtest/gtest.h>

#include "platform/linux/mount_table.h"

namespace kelto::platform {
namespace {

constexpr std::string_view kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
    "40 22 8:17 / /media/me/My\\040Disk rw shared:7 master:2 - vfat /dev/sdb1 rw\n"
    "41 22 0:40 / /home/me/share rw - nfs4 server:/export rw\n"
    "42 41 0:41 / /home/me/share/local rw - ext4 /dev/sdc1 rw\n"
    "43 22 0:42 / /home/me/remote rw - fuse.sshfs me@host: rw\n"
    "44 22 0:43 / /mnt/stack rw - ext4 /dev/sdd1 rw\n"
    "45 22 0:44 / /mnt/stack rw - cifs //nas/x rw\n"
    "garbage line\n"
    "46 22 0:45 / /broken rw no-dash-here\n";

TEST(MountTable, ParsesMountPointsWithEscapesAndOptionalFields) {
    auto mounts = parseMountInfo(kMountInfo);
    // Ten lines, of which the garbage line and the line without a separator are dropped, leave
    // eight mounts.
    ASSERT_EQ(mounts.size(), 8u);
    EXPECT_EQ(mounts[0], (Mount{"/", "ext4"}));
    // The \040 in the mount point comes back as a space.
    EXPECT_EQ(mounts[2], (Mount{"/media/me/My Disk", "vfat"}));
    EXPECT_EQ(mounts[4], (Mount{"/home/me/share/local", "ext4"}));
}

TEST(MountTable, TheInnermostMountDecides) {
    auto mounts = parseMountInfo(kMountInfo);
    struct Case {
        const char* path;
        bool local;
    } cases[] = {
        {"/home/me/code", true},         {"/home/me/share", false},
        {"/home/me/share/docs", false},  {"/home/me/share/local/x", true},
        {"/home/me/shared", true},  // a sibling whose name extends a mount point
        {"/home/me/remote/proj", false}, {"/media/me/My Disk/work", true},
        {"/mnt/stack/x", false},  // the later mount covers the earlier one
    };
    for (const auto& c : cases) EXPECT_EQ(isOnLocalFileSystem(c.path, mounts), c.local) << c.path;
    // With no mounts known at all, a path counts as local.
    EXPECT_TRUE(isOnLocalFileSystem("/anything", {}));
}

TEST(MountTable, NetworkAndFuseTypesAreNotLocal) {
    for (auto t : {"nfs", "nfs4", "cifs", "smb3", "fuse", "fuseblk", "fuse.sshfs", "autofs"}) {
        EXPECT_FALSE(isLocalFileSystemType(t)) << t;
    }
    for (auto t : {"ext4", "btrfs", "xfs", "vfat", "tmpfs", "overlay"}) {
        EXPECT_TRUE(isLocalFileSystemType(t)) << t;
    }
}

}  // namespace
}  // namespace kelto::platform
