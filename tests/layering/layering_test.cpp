/*
 * Tests the include rules first on fixed cases and then on every .h and .cpp file under
 * KELTO_SOURCE_DIR. The Widgets header names come from KELTO_QT_WIDGETS_DIR and are scanned once
 * for all tests. Every line of every file is passed to violation, and each message found becomes a
 * failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "layering/include_rules.h"

namespace kelto::layering {
namespace {

// Static, so the folder is read once however many tests use it.
const std::set<std::string>& widgetHeaders() {
    static const std::set<std::string> names = widgetHeadersIn(KELTO_QT_WIDGETS_DIR);
    return names;
}

TEST(LayeringTest, TellsAllowedFromForbiddenIncludes) {
    // widgetHeadersIn returns an empty set when the folder is missing, and then <QWidget> would
    // pass; this assertion catches a wrong folder.
    ASSERT_TRUE(widgetHeaders().contains("QLabel"));
    struct Case {
        const char* path;
        const char* line;
        bool allowed;
    };
    // The allowed cases include a deeper folder covered by its ancestor, odd spacing around '#',
    // and a bare moc name.
    const Case cases[] = {
        // Downward arrows and the folder itself.
        {"storage/app_database.cpp", "#include \"db/pool.h\"", true},
        {"tracking/providers/finder_provider.cpp", "#include \"tracking/ax_element.h\"", true},
        {"menubar/menu_bar_view.cpp", "  #  include \"shell/kit/symbols.h\"", true},
        {"mainwindow/timeline/timeline_screen.h", "#include \"mainwindow/section_screen.h\"", true},
        {"app/main.cpp", "#include \"platform/linux/x11_workspace.h\"", true},
        {"reporting/project_series.cpp", "#include \"projects/project_queries.h\"", true},
        {"menubar/menu_row.cpp", "#include <QPainter>", true},
        {"tracking/tracking_engine.h", "#include <QObject>", true},
        {"core/date.cpp", "#include <string>", true},
        {"shell/kit/keyed_task.h", "#include \"keyed_task.moc\"", true},
        // The deliberate wrong ones: upward, sideways between screens, a backend outside the
        // program, the kit reaching into the shell, Qt below the line.
        {"core/date.cpp", "#include \"shell/kit/localization.h\"", false},
        {"storage/rollups.cpp", "#include \"tracking/tracking_engine.h\"", false},
        {"menubar/menu_bar_view.cpp", "#include \"mainwindow/main_window_view.h\"", false},
        {"mainwindow/timeline/timeline_screen.cpp", "#include \"menubar/menu_row.h\"", false},
        {"shell/app_state.cpp", "#include \"platform/linux/x11_workspace.h\"", false},
        {"shell/kit/symbols.cpp", "#include \"shell/app_state.h\"", false},
        {"db/pool.cpp", "#include <QString>", false},
        {"tracking/tracking_engine.cpp", "#include <QWidget>", false},
        {"reporting/exporter.cpp", "#include <QtWidgets/QFileDialog>", false},
    };
    for (const Case& c : cases) {
        const auto found = violation(c.path, c.line, widgetHeaders());
        EXPECT_EQ(!found.has_value(), c.allowed) << c.path << ": " << c.line;
    }
}

TEST(LayeringTest, EveryFolderIsInTheTable) {
    // Only top-level folders are checked, since deeper folders fall under their nearest listed
    // ancestor.
    for (const auto& entry : std::filesystem::directory_iterator(KELTO_SOURCE_DIR)) {
        if (!entry.is_directory()) continue;
        EXPECT_NE(areaOf(entry.path().filename().string()), nullptr) << entry.path();
    }
}

TEST(LayeringTest, TheTreeKeepsTheArrows) {
    const std::filesystem::path root(KELTO_SOURCE_DIR);
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        ++files;
        // Paths are made relative to the root with '/' separators, the "core/date.cpp" form
        // violation expects.
        const std::string path = entry.path().lexically_relative(root).generic_string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (auto v = violation(path, line, widgetHeaders())) found.push_back(*v);
        }
    }
    // A wrong or empty root would find no files and pass trivially; more than 100 files rules that
    // out.
    EXPECT_GT(files, 100);
    // Every violation is reported, not just the first.
    for (const auto& v : found) ADD_FAILURE() << v;
}

}  // namespace
}  // namespace kelto::layering
