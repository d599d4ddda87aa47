#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_program.h"

namespace kelto::testing {

// A saved segment as the recording tests compare it.
struct RecordedSegment {
    std::string appID;
    std::optional<std::string> title;
    bool operator==(const RecordedSegment&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedSegment& segment) {
    return out << segment.appID << " \"" << segment.title.value_or("(none)") << "\"";
}

// The program's saved segments in order; empty until its database exists.
inline std::vector<RecordedSegment> recordedSegments(const std::string& database) {
    std::vector<RecordedSegment> rows;
    try {
        SQLite::Database db(database, SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT app_id, window_title FROM activity_segment "
                                "WHERE deleted = 0 ORDER BY started_at");
        while (query.executeStep()) {
            auto title = query.getColumn(1);
            rows.push_back({query.getColumn(0).getString(),
                            title.isNull() ? std::nullopt : std::optional(title.getString())});
        }
    } catch (const SQLite::Exception&) {
    }
    return rows;
}

// Whether the saved segments begin with `expected`.
inline bool beginsWith(const std::vector<RecordedSegment>& rows,
                       const std::vector<RecordedSegment>& expected) {
    return rows.size() >= expected.size() &&
           std::equal(expected.begin(), expected.end(), rows.begin());
}

// Waits until the saved segments begin with `expected`; whether they came.
inline bool recordedAtLast(const std::string& database, const std::vector<RecordedSegment>& expected) {
    return waitUntil([&] { return beginsWith(recordedSegments(database), expected); });
}

inline std::string fileContents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A home of its own for the program: settings that sample every second and keep segments of a
// second, desktop files in `applications` (file name, contents), and the environment that
// points the program there.
inline std::vector<std::string> programHome(
    const std::filesystem::path& root,
    const std::vector<std::pair<std::string, std::string>>& applications) {
    std::filesystem::create_directories(root / "config/Kelto");
    std::filesystem::create_directories(root / "share/applications");
    std::filesystem::create_directories(root / "runtime");
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    std::ofstream(root / "config/Kelto/Kelto.conf")
        << "[General]\ntracking.samplingInterval=1\ntracking.minimumSegmentSeconds=1\n";
    for (const auto& [file, text] : applications) {
        std::ofstream(root / "share/applications" / file) << text;
    }
    return {"HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_DATA_DIRS=" + (root / "share").string(),
            "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_RUNTIME_DIR=" + (root / "runtime").string()};
}

// What a GTK window of a test is started with: the program's environment, with the system's
// data folders after the test's own (GTK reads its icons by the system's MIME database and
// ends without it), while the program sees only the test's desktop files.
inline std::vector<std::string> gtkWindowEnvironment(std::vector<std::string> environment) {
    for (auto& variable : environment) {
        if (variable.starts_with("XDG_DATA_DIRS=")) variable += ":/usr/local/share:/usr/share";
    }
    return environment;
}

}  // namespace kelto::testing
