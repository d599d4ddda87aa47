#include "platform/linux/icon_theme.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <set>
#include <system_error>

#include "core/home_directory.h"
#include "platform/linux/data_folders.h"
#include "platform/linux/key_file.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {".png", ".svg", ".xpm"};
// Inheritance loops and long chains end here.
constexpr std::size_t kMaximumThemes = 16;

std::vector<std::string> commaList(const std::string& value) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= value.size()) {
        auto end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        auto item = value.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (!item.empty()) items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

int number(const std::map<std::string, std::string>& keys, const std::string& key, int fallback) {
    auto it = keys.find(key);
    if (it == keys.end()) return fallback;
    int value = 0;
    const auto& text = it->second;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return fallback;
    return value;
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A theme name or an icon name is one path component.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

IconTheme::Folders IconTheme::Folders::standard() {
    Folders folders;
    auto data = dataFolders();
    for (std::size_t i = 0; i < data.size(); ++i) {
        folders.themes.push_back(data[i] / "icons");
        // The old home of the user's themes comes right after the user's data folder.
        if (i == 0) folders.themes.push_back(fs::path(homeDirectory()) / ".icons");
        folders.pixmaps.push_back(data[i] / "pixmaps");
    }
    return folders;
}

int IconTheme::Directory::distance(int pixels) const {
    const int low = type == Type::fixed      ? size * scale
                    : type == Type::scalable ? minSize * scale
                                             : (size - threshold) * scale;
    const int high = type == Type::fixed      ? size * scale
                     : type == Type::scalable ? maxSize * scale
                                              : (size + threshold) * scale;
    if (pixels < low) return low - pixels;
    if (pixels > high) return pixels - high;
    return 0;
}

IconTheme::IconTheme(Folders folders, std::string_view themeName) : folders_(std::move(folders)) {
    std::vector<std::string> pending;
    if (isPlainName(themeName)) pending.emplace_back(themeName);
    std::set<std::string> seen;
    // Every chain ends in hicolor, after the themes the named one inherits.
    bool hicolorQueued = false;
    while (themes_.size() < kMaximumThemes) {
        if (pending.empty()) {
            if (hicolorQueued) break;
            pending.push_back("hicolor");
            hicolorQueued = true;
        }
        auto name = pending.front();
        pending.erase(pending.begin());
        if (!seen.insert(name).second) continue;
        std::map<std::string, std::string> index;
        for (const auto& base : folders_.themes) {
            index = readKeyFile(base / name / "index.theme");
            if (!index.empty()) break;
        }
        if (index.empty()) continue;
        Theme theme{name, {}};
        for (const auto& path : commaList(index["Icon Theme/Directories"])) {
            const std::string group = path + "/";
            Directory dir;
            dir.path = path;
            dir.size = number(index, group + "Size", 0);
            if (dir.size == 0) continue;
            const auto type = index.find(group + "Type");
            if (type != index.end() && type->second == "Fixed") dir.type = Directory::Type::fixed;
            if (type != index.end() && type->second == "Scalable") {
                dir.type = Directory::Type::scalable;
            }
            dir.minSize = number(index, group + "MinSize", dir.size);
            dir.maxSize = number(index, group + "MaxSize", dir.size);
            dir.threshold = number(index, group + "Threshold", 2);
            dir.scale = std::max(1, number(index, group + "Scale", 1));
            theme.directories.push_back(std::move(dir));
        }
        for (auto& parent : commaList(index["Icon Theme/Inherits"])) {
            if (isPlainName(parent)) pending.push_back(std::move(parent));
        }
        themes_.push_back(std::move(theme));
    }
}

std::vector<std::string> IconTheme::chain() const {
    std::vector<std::string> names;
    for (const auto& theme : themes_) names.push_back(theme.name);
    return names;
}

std::optional<fs::path> IconTheme::find(std::string_view name, int pixels) const {
    if (!isPlainName(name)) return std::nullopt;
    const std::string file(name);
    for (const auto& theme : themes_) {
        std::optional<fs::path> nearest;
        int nearestDistance = INT_MAX;
        for (const auto& dir : theme.directories) {
            const int distance = dir.distance(pixels);
            if (distance >= nearestDistance) continue;
            for (const auto& base : folders_.themes) {
                for (const char* extension : kExtensions) {
                    auto candidate = base / theme.name / dir.path / (file + extension);
                    if (!isFile(candidate)) continue;
                    if (distance == 0) return candidate;
                    nearest = candidate;
                    nearestDistance = distance;
                    break;
                }
                if (nearest && nearestDistance == distance) break;
            }
        }
        if (nearest) return nearest;
    }
    for (const auto& base : folders_.pixmaps) {
        for (const char* extension : kExtensions) {
            auto candidate = base / (file + extension);
            if (isFile(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace kelto::platform
