#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::platform {

// One installed application as its desktop file describes it.
struct DesktopEntry {
    // The desktop-file id: the path below its applications folder with "/" as "-", without
    // ".desktop" ("org.gnome.Nautilus", "kde4-konsole").
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> startupWMClass;
    // The file name of the program its command line starts.
    std::optional<std::string> executable;
    // Its icon: a theme icon name or an absolute path, as written.
    std::optional<std::string> icon;

    bool operator==(const DesktopEntry&) const = default;
};

// The desktop files of the installed applications, read once.
class DesktopApplications {
public:
    // $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications, with their defaults.
    static std::vector<std::filesystem::path> standardFolders();

    // Reads every ".desktop" file below the folders; of two files with one id the one in the
    // earlier folder counts. Hidden entries and entries that are not applications are skipped.
    explicit DesktopApplications(const std::vector<std::filesystem::path>& folders);

    const DesktopEntry* byID(std::string_view id) const;
    // Every entry read, by id.
    std::vector<DesktopEntry> entries() const;
    // The entry whose StartupWMClass is the window class, else whose id is the class in any
    // case.
    const DesktopEntry* forWindowClass(std::string_view windowClass) const;
    // The one entry whose command starts this program; none when several do (as with "env" or
    // a sandbox launcher).
    const DesktopEntry* forExecutable(std::string_view executable) const;

private:
    std::map<std::string, DesktopEntry, std::less<>> entries_;
    std::map<std::string, std::string, std::less<>> byWMClass_;
    std::map<std::string, std::string, std::less<>> byLowercaseID_;
    std::map<std::string, std::string, std::less<>> byExecutable_;
    std::set<std::string, std::less<>> sharedExecutables_;

    const DesktopEntry* lookup(const std::map<std::string, std::string, std::less<>>& index,
                               std::string_view key) const;
};

// The file name of the program a desktop-file command line starts ("env A=1 /usr/bin/foo %U"
// gives "foo"); none for an empty command.
std::optional<std::string> commandExecutable(std::string_view exec);

}  // namespace kelto::platform
