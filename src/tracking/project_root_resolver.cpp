#include "tracking/project_root_resolver.h"

#include <algorithm>
#include <filesystem>

#include "core/portable_path.h"

namespace kelto {
namespace {

// "/a/b" -> "/a", "/a" -> "/", "/" -> "/".
std::string parentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::vector<std::string_view> pieces(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) out.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

}  // namespace

ProjectRootResolver::ProjectRootResolver(std::string home, ListDirectory listDirectory,
                                         IsLocalVolume isLocalVolume, Now now)
    : home_(PortablePath::standardize(home)),
      listDirectory_(std::move(listDirectory)),
      isLocalVolume_(std::move(isLocalVolume)),
      now_(std::move(now)) {}

std::optional<std::string> ProjectRootResolver::root(std::string_view path, bool isDirectory) {
    if (!path.starts_with('/')) return std::nullopt;
    std::string p = PortablePath::standardize(path);
    std::string folder = isDirectory ? p : parentFolder(p);
    Date t = now_();
    {
        std::lock_guard guard(lock_);
        if (auto it = cache_.find(folder);
            it != cache_.end() && secondsBetween(it->second.checkedAt, t) < cacheLifetime) {
            return it->second.root;
        }
    }
    std::optional<std::string> found;
    if (!isLocalVolume_ || isLocalVolume_(folder)) found = findRoot(folder);
    std::lock_guard guard(lock_);
    if (cache_.size() >= cacheLimit) cache_.clear();
    cache_.insert_or_assign(folder, CacheEntry{found, t});
    return found;
}

std::optional<std::string> ProjectRootResolver::findRoot(const std::string& folder) const {
    std::optional<std::string> innermost;
    for (std::string d = folder; !isBoundary(d); d = parentFolder(d)) {
        auto entries = listDirectory_(d);
        if (!entries) continue;
        if (std::find(entries->begin(), entries->end(), ".git") != entries->end()) return d;
        if (!innermost && std::any_of(entries->begin(), entries->end(), isMarker)) innermost = d;
    }
    return innermost;
}

// The home folder and "/home", and the places removable and other volumes are mounted:
// "/mnt/<volume>", "/media/<user>/<volume>", "/run/media/<user>/<volume>" and the folders
// above them.
bool ProjectRootResolver::isBoundary(const std::string& d) const {
    if (d == "/" || d == home_ || d == "/home") return true;
    auto p = pieces(d);
    if (p.empty()) return true;
    if (p[0] == "mnt") return p.size() <= 2;
    if (p[0] == "media") return p.size() <= 3;
    if (p[0] == "run" && p.size() >= 2 && p[1] == "media") return p.size() <= 4;
    return false;
}

bool ProjectRootResolver::isMarker(std::string_view name) {
    if (std::find(markerNames.begin(), markerNames.end(), name) != markerNames.end()) return true;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view extension = name.substr(dot + 1);
    return std::find(markerExtensions.begin(), markerExtensions.end(), extension) !=
           markerExtensions.end();
}

std::optional<std::vector<std::string>> ProjectRootResolver::contentsOfDirectory(
    const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    if (ec) return std::nullopt;
    return names;
}

}  // namespace kelto
