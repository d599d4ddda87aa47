#include "tracking/providers/jetbrains_projects.h"

#include <algorithm>
#include <filesystem>

#include "core/home_directory.h"
#include "core/text.h"
#include "tracking/providers/jetbrains_provider.h"
#include "tracking/providers/recent_projects_parser.h"

namespace kelto {
namespace {

// Names in a folder, sorted; none when it cannot be listed.
std::vector<std::string> folderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Existing "<vendor>/<product>/options/recentProjects.xml" files below `base`.
void appendFiles(const std::filesystem::path& base, std::string_view vendor,
                 std::string_view productPrefix, std::vector<std::string>& out) {
    for (const std::string& product : folderNames(base / vendor)) {
        if (!product.starts_with(productPrefix)) continue;
        auto file = base / vendor / product / "options" / "recentProjects.xml";
        std::error_code error;
        if (std::filesystem::exists(file, error)) out.push_back(file.string());
    }
}

}  // namespace

JetBrainsProjects::JetBrainsProjects(std::string home, Files files, Now now)
    : home_(std::move(home)), files_(std::move(files)), now_(std::move(now)) {}

std::shared_ptr<JetBrainsProjects> JetBrainsProjects::shared() {
    static const auto instance = [] {
        std::string home = homeDirectory();
        return std::make_shared<JetBrainsProjects>(home,
                                                   [home] { return recentProjectFiles(home); });
    }();
    return instance;
}

std::vector<std::string> JetBrainsProjects::recentProjectFiles(const std::string& home) {
    std::vector<std::string> files;
    const std::filesystem::path applicationSupport =
        std::filesystem::path(home) / "Library" / "Application Support";
    appendFiles(applicationSupport, "JetBrains", "", files);
    appendFiles(applicationSupport, "Google", "", files);
    // Where the IDEs keep their settings on Linux; other Google folders belong to other apps.
    const std::filesystem::path config = std::filesystem::path(home) / ".config";
    appendFiles(config, "JetBrains", "", files);
    appendFiles(config, "Google", "AndroidStudio", files);
    return files;
}

std::optional<std::string> JetBrainsProjects::path(const std::string& title,
                                                   std::string_view projectName) {
    std::lock_guard guard(lock_);
    const std::vector<Project>& list = currentProjects();
    std::vector<const Project*> byTitle, byTitleName, byFolderName;
    for (const Project& project : list) {
        if (project.frameTitle == title) byTitle.push_back(&project);
        if (project.frameTitle &&
            JetBrainsProvider::parse(*project.frameTitle).project == projectName) {
            byTitleName.push_back(&project);
        }
        if (text::lastPathComponent(project.path) == projectName) byFolderName.push_back(&project);
    }
    for (const auto* candidates : {&byTitle, &byTitleName, &byFolderName}) {
        if (candidates->empty()) continue;
        const Project* latest = candidates->front();
        for (const Project* project : *candidates) {
            if (project->lastActivated > latest->lastActivated) latest = project;
        }
        return latest->path;
    }
    return std::nullopt;
}

const std::vector<JetBrainsProjects::Project>& JetBrainsProjects::currentProjects() {
    Date now = now_();
    if (loadedAt_ && secondsBetween(*loadedAt_, now) < reloadInterval) return projects_;
    std::vector<Project> loaded;
    for (const std::string& file : files_()) {
        auto projects = RecentProjectsParser::parse(file, home_);
        loaded.insert(loaded.end(), projects.begin(), projects.end());
    }
    projects_ = std::move(loaded);
    loadedAt_ = now;
    return projects_;
}

}  // namespace kelto
