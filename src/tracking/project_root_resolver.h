#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/date.h"

namespace kelto {

// Finds the project folder of a file or folder: walking up from it, a folder holding ".git"
// wins at once, otherwise the innermost folder holding a build or package manifest. Only local
// volumes are looked at, never above the home folder or a volume's mount point; answers are
// cached for five minutes. Thread-safe.
class ProjectRootResolver {
public:
    // Entry names of a folder, or none when it cannot be listed.
    using ListDirectory =
        std::function<std::optional<std::vector<std::string>>(const std::string& folder)>;
    using IsLocalVolume = std::function<bool(const std::string& path)>;
    using Now = std::function<Date()>;

    struct CacheEntry {
        std::optional<std::string> root;
        Date checkedAt;
    };

    static constexpr std::array<std::string_view, 13> markerNames{
        "Package.swift",  "package.json", "composer.json", "Cargo.toml",   "go.mod",
        "pyproject.toml", "Gemfile",      "pom.xml",       "build.gradle", "build.gradle.kts",
        "mix.exs",        "deno.json",    "pubspec.yaml"};
    static constexpr std::array<std::string_view, 2> markerExtensions{"xcodeproj", "xcworkspace"};
    static constexpr std::size_t cacheLimit = 2000;
    static constexpr double cacheLifetime = 300.0;

    // `home` is stored standardised. The program passes the system's local-volume test
    // (platform::SystemInfo); without one every volume counts as local.
    explicit ProjectRootResolver(std::string home,
                                 ListDirectory listDirectory = contentsOfDirectory,
                                 IsLocalVolume isLocalVolume = {}, Now now = currentDate);
    ProjectRootResolver(const ProjectRootResolver&) = delete;
    ProjectRootResolver& operator=(const ProjectRootResolver&) = delete;

    const std::string& home() const { return home_; }

    // The root folder of an absolute path, or none. A path that does not start with "/" has no
    // root and is never listed.
    std::optional<std::string> root(std::string_view path, bool isDirectory);

    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& folder);

private:
    std::optional<std::string> findRoot(const std::string& folder) const;
    bool isBoundary(const std::string& folder) const;
    static bool isMarker(std::string_view name);

    std::string home_;
    ListDirectory listDirectory_;
    IsLocalVolume isLocalVolume_;
    Now now_;
    std::mutex lock_;
    std::unordered_map<std::string, CacheEntry> cache_;
};

}  // namespace kelto
