/*
 * Helpers shared by the storage tests: an in-memory `AppDatabase` with fake system info, a builder
 * for a segment with fixed URL context, and a read of one value through the pool.
 */
#pragma once

#include <memory>
#include <string>

#include "core/activity_segment.h"
#include "db/test_support.h"
#include "platform/fake/fake_system_info.h"
#include "storage/app_database.h"

namespace kelto::testing {

using db::testing::Inbox;
using db::testing::TemporaryFolder;

inline std::unique_ptr<AppDatabase> memoryDatabase() {
    // The device is named "Test Mac" with model "Model1,1".
    return AppDatabase::inMemory("Test Mac", platform::FakeSystemInfo("Test Mac", "Model1,1"));
}

// A live segment of `app` from `start` for `seconds`, recorded at offset `tzOffset`.
inline ActivitySegment segment(std::string id, std::string app, double start, double seconds,
                               std::int64_t tzOffset = 0) {
    ActivitySegment s;
    s.id = std::move(id);
    s.appID = std::move(app);
    s.startedAt = dateFromSecondsSince1970(start);
    s.endedAt = dateFromSecondsSince1970(start + seconds);
    s.tzOffset = tzOffset;
    // Every segment gets URL context, so tests can see what a tombstone strips.
    s.contextType = ContextType::url;
    s.contextValue = "https://example.com/a";
    s.contextDomain = "example.com";
    s.windowTitle = "Example";
    // `createdAt` equals the start; `deviceID` is left as default-built, so the writer fills it
    // in.
    s.createdAt = s.startedAt;
    return s;
}

template <class T>
T readOne(AppDatabase& database, const std::string& sql) {
    // Dereferences the result of `fetchOne` unchecked, so the query must yield a value.
    return *database.pool().read([&](db::Connection& c) { return db::fetchOne<T>(c, sql); });
}

}  // namespace kelto::testing
