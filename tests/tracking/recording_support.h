#pragma once

// Reading back and breaking a test database, and catching what the tracking logger says.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/tracked_app.h"
#include "db/records.h"
#include "storage/storage_test_support.h"
#include "support/log_capture.h"

namespace kelto::testing {

inline std::vector<ActivitySegment> storedSegments(AppDatabase& database) {
    return database.pool().read([](db::Connection& c) {
        return db::fetchAll<ActivitySegment>(c, "SELECT * FROM activity_segment ORDER BY id");
    });
}

inline std::vector<TrackedApp> storedApps(AppDatabase& database) {
    return database.pool().read([](db::Connection& c) {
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

}  // namespace kelto::testing
