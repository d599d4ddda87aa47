/*
 * Checks one source line against the program's layering. An #include is parsed from the line, and
 * the folder of the including file and of a quoted header are each matched to the area with the
 * longest matching folder in the table. A quoted header must belong to an area listed in the
 * source area's mayInclude. An angle-bracket include is checked only when it names a Qt header,
 * against the area's QtUse level, and the Widgets header names from widgetHeadersIn tell Widgets
 * classes from other Qt classes.
 */
#include "layering/include_rules.h"

#include <algorithm>
#include <array>

namespace kelto::layering {
namespace {

using namespace std::string_view_literals;

// The arrows: app -> menubar, mainwindow, settings -> shell -> reporting, projects, schedules,
// calendar -> tracking -> storage -> db -> core. Platform interfaces are open to every folder
// that needs them; only the program picks a backend. Screens never include each other.
const std::array<Area, 18>& areas() {
    // Built once, on the first call. Every entry lists its own folder, so includes within an area
    // pass. projects, schedules and calendar share one set, so they may include each other.
    // platform/linux and platform/qt appear in app's list apart from their own entries, and
    // platform/fake appears only in its own.
    static const std::array<Area, 18> table{{
        {"core", {"core"}, QtUse::none},
        {"db", {"db", "core"}, QtUse::none},
        {"storage", {"storage", "db", "core", "platform"}, QtUse::none},
        {"platform", {"platform", "core"}, QtUse::noWidgets},
        {"platform/linux", {"platform/linux", "platform", "core"}, QtUse::noWidgets},
        {"platform/qt", {"platform/qt", "platform", "core"}, QtUse::noWidgets},
        {"platform/fake", {"platform/fake", "platform", "core"}, QtUse::noWidgets},
        {"tracking", {"tracking", "storage", "db", "core", "platform"}, QtUse::noWidgets},
        {"projects",
         {"projects", "schedules", "calendar", "tracking", "storage", "db", "core", "platform"},
         QtUse::noWidgets},
        {"schedules",
         {"projects", "schedules", "calendar", "tracking", "storage", "db", "core", "platform"},
         QtUse::noWidgets},
        {"calendar",
         {"projects", "schedules", "calendar", "tracking", "storage", "db", "core", "platform"},
         QtUse::noWidgets},
        {"reporting",
         {"reporting", "projects", "schedules", "calendar", "tracking", "storage", "db", "core",
          "platform"},
         QtUse::noWidgets},
        // The kit sits under every screen and knows none of the shell's services.
        {"shell/kit",
         {"shell/kit", "reporting", "projects", "schedules", "calendar", "tracking", "storage",
          "db", "core", "platform"},
         QtUse::any},
        {"shell",
         {"shell", "shell/kit", "reporting", "projects", "schedules", "calendar", "tracking",
          "storage", "db", "core", "platform"},
         QtUse::any},
        {"menubar",
         {"menubar", "shell", "shell/kit", "reporting", "projects", "schedules", "calendar",
          "tracking", "storage", "db", "core", "platform"},
         QtUse::any},
        {"mainwindow",
         {"mainwindow", "shell", "shell/kit", "reporting", "projects", "schedules", "calendar",
          "tracking", "storage", "db", "core", "platform"},
         QtUse::any},
        {"settings",
         {"settings", "shell", "shell/kit", "reporting", "projects", "schedules", "calendar",
          "tracking", "storage", "db", "core", "platform"},
         QtUse::any},
        {"app",
         {"app", "menubar", "mainwindow", "settings", "shell", "shell/kit", "reporting",
          "projects", "schedules", "calendar", "tracking", "storage", "db", "core", "platform",
          "platform/linux", "platform/qt"},
         QtUse::any},
    }};
    return table;
}

// The check on the character after the prefix makes "shell/kit" fall within "shell" while
// "shellfish" does not.
bool within(std::string_view folder, std::string_view area) {
    return folder == area ||
           (folder.size() > area.size() && folder.starts_with(area) && folder[area.size()] == '/');
}

std::string_view folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The end also drops '\r', so lines from CRLF files still end at the closing delimiter.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// The longest match wins, whatever the table order: "shell/kit/icons" falls within both shell and
// shell/kit, and shell/kit is chosen (9 characters against 5). The pointer refers into the static
// table, so it stays valid.
const Area* areaOf(std::string_view folder) {
    const Area* best = nullptr;
    for (const Area& area : areas()) {
        if (within(folder, area.folder) && (!best || area.folder.size() > best->folder.size())) {
            best = &area;
        }
    }
    return best;
}

std::optional<std::string> violation(std::string_view path, std::string_view line,
                                     const std::set<std::string>& widgetHeaders) {
    // Spaces are trimmed around '#' and after "include", so "  #  include \"x/y.h\"" still parses.
    line = trimmed(line);
    if (!line.starts_with("#")) return std::nullopt;
    line = trimmed(line.substr(1));
    if (!line.starts_with("include")) return std::nullopt;
    // 7 is the length of "include".
    line = trimmed(line.substr(7));
    if (line.size() < 2) return std::nullopt;
    // Only "..." and <...> forms count; any other line, or one with no closing delimiter, gives no
    // violation.
    const char close = line.front() == '"' ? '"' : line.front() == '<' ? '>' : '\0';
    const auto end = close ? line.find(close, 1) : std::string_view::npos;
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view target = line.substr(1, end - 1);

    // A file whose folder is in no area is not checked.
    const Area* source = areaOf(folderOf(path));
    if (!source) return std::nullopt;
    // The message names the file and the include up to its closing delimiter.
    const std::string where = std::string(path) + ": " + std::string(line.substr(0, end + 1));

    if (close == '"') {
        // Our own headers are named from src/; a bare name is a file of the same folder or moc's.
        const std::string_view folder = folderOf(target);
        // A bare name is a header of the same folder or a moc file, so it is always allowed.
        if (folder.empty()) return std::nullopt;
        const Area* included = areaOf(folder);
        if (!included) return std::nullopt;
        // The check is against the included header's area, not its exact folder, so
        // "tracking/providers/x.h" counts as tracking.
        if (!source->mayInclude.contains(included->folder)) {
            return where + " (" + std::string(source->folder) + " may not include " +
                   std::string(included->folder) + ")";
        }
        return std::nullopt;
    }

    // <QLabel>, <QtWidgets/QLabel>, <QtWidgets>.
    const bool qtModule = target.size() > 2 && target.starts_with("Qt") && target[2] >= 'A' &&
                          target[2] <= 'Z';
    // A Qt module is "Qt" followed by a capital (QtWidgets/QLabel), and a Qt class is 'Q' followed
    // by a capital (QLabel). <string> is neither, so it is ignored.
    const bool qtClass = target.size() > 1 && target[0] == 'Q' && target[1] >= 'A' &&
                         target[1] <= 'Z';
    if (!qtModule && !qtClass) return std::nullopt;
    if (source->qt == QtUse::none) {
        return where + " (" + std::string(source->folder) + " uses no Qt)";
    }
    // Any QtWidgets path counts as Widgets. A class header counts only if its name is in the
    // Widgets folder, so <QWidget> is Widgets while <QObject> is not.
    const bool widgets = target.starts_with("QtWidgets") ||
                         (!qtModule && widgetHeaders.contains(std::string(target)));
    if (source->qt == QtUse::noWidgets && widgets) {
        return where + " (" + std::string(source->folder) + " uses no Widgets)";
    }
    return std::nullopt;
}

std::set<std::string> widgetHeadersIn(const std::filesystem::path& directory) {
    std::set<std::string> names;
    std::error_code error;
    // With an error code, a missing folder yields an empty set instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace kelto::layering
