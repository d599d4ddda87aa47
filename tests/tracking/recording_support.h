#pragma once

// Reading back and breaking a test database, and catching what the tracking logger says.

#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/tracked_app.h"
#include "db/records.h"
#include "storage/storage_test_support.h"

namespace kelto::testing {

inline std::vector<ActivitySegment> storedSegments(AppDatabase& database) {
    return database.writer().read([](db::Connection& c) {
        return db::fetchAll<ActivitySegment>(c, "SELECT * FROM activity_segment ORDER BY id");
    });
}

inline std::vector<TrackedApp> storedApps(AppDatabase& database) {
    return database.writer().read([](db::Connection& c) {
        return db::fetchAll<TrackedApp>(c, "SELECT * FROM app ORDER BY id");
    });
}

inline std::int64_t rowCount(AppDatabase& database, const std::string& table) {
    return readOne<std::int64_t>(database, "SELECT COUNT(*) FROM " + table);
}

// Every write fails from now on (reads still work), or works again.
inline void setReadOnly(AppDatabase& database, bool readOnly) {
    database.writer().writeWithoutTransaction([&](db::Connection& c) {
        c.exec(readOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
    });
}

// Collects the messages of one logger while it exists.
class LogCapture {
public:
    explicit LogCapture(const std::string& category) : logger_(kelto::log(category)) {
        logger_->sinks().push_back(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_));
    }
    ~LogCapture() { logger_->sinks().pop_back(); }
    std::string text() const { return text_.str(); }
    // How often the text occurs.
    int occurrences(const std::string& needle) const {
        std::string all = text();
        int n = 0;
        for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace kelto::testing
