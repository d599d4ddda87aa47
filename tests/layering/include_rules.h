#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kelto::layering {

// What a source folder may include: the folders of the layering, lowest first, and how much
// of Qt. A folder below another is covered by its nearest listed ancestor (tracking/providers
// by tracking), except where it is listed itself (shell/kit, the platform's backends).
enum class QtUse { none, noWidgets, any };

struct Area {
    std::string_view folder;
    std::set<std::string_view> mayInclude;
    QtUse qt;
};

// The area of a folder ("tracking/providers" -> "tracking"); none outside the table.
const Area* areaOf(std::string_view folder);

// Why `line` of the file at `path` (relative to src/, "core/date.cpp") crosses a forbidden
// arrow; none when it does not, or when it is no #include of ours or Qt's. `widgetHeaders`
// names Qt's Widgets headers ("QLabel", "qlabel.h").
std::optional<std::string> violation(std::string_view path, std::string_view line,
                                     const std::set<std::string>& widgetHeaders);

// The file names in Qt's Widgets include folder.
std::set<std::string> widgetHeadersIn(const std::filesystem::path& directory);

}  // namespace kelto::layering
