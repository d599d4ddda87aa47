#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelto::platform {

// One mounted file system.
struct Mount {
    std::string mountPoint;
    std::string type;
    bool operator==(const Mount&) const = default;
};

// The mounts of a /proc/<pid>/mountinfo text in listed order; malformed lines are skipped.
std::vector<Mount> parseMountInfo(std::string_view text);

// The mounts of this process, or none when the table cannot be read.
std::vector<Mount> currentMounts();

// Network file systems, FUSE file systems and automounter triggers keep their data elsewhere
// (or fetch it on first access), so they are not local.
bool isLocalFileSystemType(std::string_view type);

// Whether the file system holding an absolute path is local: the mount with the longest mount
// point containing the path decides (on equal points the later one, which covers the earlier).
// True when no mount contains the path.
bool isOnLocalFileSystem(std::string_view path, const std::vector<Mount>& mounts);

}  // namespace kelto::platform
