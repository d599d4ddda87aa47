/*
 * Converts paths between absolute and home-relative text without touching the file system.
 * standardize splits on "/", drops empty and "." parts, lets ".." remove the last kept part, and
 * rejoins the rest, keeping a leading slash. portable standardizes both the path and home and
 * replaces a home prefix with "~". absolute expands a leading "~" by joining it to the
 * standardized home and standardizing the result.
 */
#include "core/portable_path.h"

#include <vector>

namespace kelto::PortablePath {

std::string standardize(std::string_view path) {
    std::vector<std::string_view> kept;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view component = path.substr(pos, slash - pos);
        pos = slash + 1;
        // Repeated and trailing slashes produce empty parts, so "/a//b/" becomes "/a/b".
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // Climbing above the start is dropped, in relative paths too.
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(component);
    }
    // Input that climbs away every part gives "/" when absolute, such as "/..", and an empty
    // string when relative, such as "..".
    std::string out = path.starts_with('/') ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    return out;
}

std::string portable(std::string_view path, std::string_view home) {
    // Relative input, including text that already starts with "~", comes back unchanged and
    // unstandardized.
    if (!path.starts_with('/')) return std::string(path);
    std::string p = standardize(path);
    std::string h = standardize(home);
    // With home at the root, every absolute path would share its prefix, so nothing is shortened.
    if (h == "/") return p;
    if (p == h) return "~";
    // The "/" after the home folder keeps a sibling such as /Users/developer outside /Users/dev.
    if (p.size() > h.size() && p.starts_with(h) && p[h.size()] == '/') {
        return "~" + p.substr(h.size());
    }
    return p;
}

std::string absolute(std::string_view path, std::string_view home) {
    if (path == "~") return standardize(home);
    // substr(1) keeps the slash, so "~/a/../b" with home "/h" joins to "/h/a/../b" and
    // standardizes to "/h/b".
    if (path.starts_with("~/")) return standardize(standardize(home) + std::string(path.substr(1)));
    return std::string(path);
}

}  // namespace kelto::PortablePath
