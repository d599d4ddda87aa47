/*
 * Finds which mount holds a path and whether its file system is local. parseMountInfo splits each
 * mountinfo line on spaces, takes the fifth field as the mount point and the field after the lone
 * "-" as the type, and unescapes both. currentMounts passes it the calling process's table.
 * isOnLocalFileSystem picks the deepest mount that contains the path and classifies its type with
 * isLocalFileSystemType.
 */
#include "platform/linux/mount_table.h"

#include <array>
#include <fstream>
#include <sstream>

namespace kelto::platform {
namespace {

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string unescape(std::string_view s) {
    auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded. For example, "\040" gives
        // 0*64+4*8+0 = 32, a space; anything else, including a backslash near the end, is copied
        // unchanged.
        if (s[i] == '\\' && i + 3 < s.size() && isOctal(s[i + 1]) && isOctal(s[i + 2]) &&
            isOctal(s[i + 3])) {
            int value = (s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0');
            // Three octal digits can reach 511; values of 256 and up do not fit in a byte and are
            // kept as literal text.
            if (value < 256) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        // A run of spaces produces no empty fields, because zero-length pieces are dropped.
        if (end > pos) out.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

bool contains(std::string_view mountPoint, std::string_view path) {
    // The root mount contains every path. Otherwise the path must equal the mount point or
    // continue it after a '/', so "/home" contains "/home/a" but not "/homework".
    if (mountPoint == "/" || path == mountPoint) return true;
    return path.size() > mountPoint.size() && path.starts_with(mountPoint) &&
           path[mountPoint.size()] == '/';
}

}  // namespace

std::vector<Mount> parseMountInfo(std::string_view text) {
    std::vector<Mount> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        auto f = fields(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source options
        if (f.size() < 7) continue;
        // Any number of optional fields starts at index 6, so the "-" is searched for rather than
        // assumed at a fixed position.
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") ++dash;
        // A line with no "-" or nothing after it is skipped.
        if (dash + 1 >= f.size()) continue;
        mounts.push_back({unescape(f[4]), unescape(f[dash + 1])});
    }
    return mounts;
}

std::vector<Mount> currentMounts() {
    // Reading through /proc/self gives the mounts as the calling process sees them.
    std::ifstream in("/proc/self/mountinfo");
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parseMountInfo(text.str());
}

bool isLocalFileSystemType(std::string_view type) {
    static constexpr std::array<std::string_view, 17> remote{
        "nfs", "nfs4", "cifs",   "smb3", "smbfs", "ncpfs", "afs",    "ceph",  "glusterfs",
        "9p",  "coda", "lustre", "gpfs", "davfs", "sshfs", "autofs", "beegfs"};
    // fuse, fuseblk and every "fuse.<name>" subtype count as not local before the list is checked.
    if (type == "fuse" || type == "fuseblk" || type.starts_with("fuse.")) return false;
    for (auto r : remote) {
        if (type == r) return false;
    }
    // Any type not on the list, including an empty one, counts as local.
    return true;
}

bool isOnLocalFileSystem(std::string_view path, const std::vector<Mount>& mounts) {
    const Mount* best = nullptr;
    for (const auto& m : mounts) {
        if (!contains(m.mountPoint, path)) continue;
        if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = &m;
    }
    // With no mounts at all, as when the table cannot be read, every path counts as local.
    return best ? isLocalFileSystemType(best->type) : true;
}

}  // namespace kelto::platform
