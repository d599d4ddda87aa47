#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "storage/app_database.h"

namespace kelto {

// The write transactions of the writer, from BEGIN to COMMIT (or ROLLBACK): how many, the
// longest (the longest time one write held the database), the longest of those that merged
// the search index, and how many took over 100 ms.
class LongestWrite {
public:
    explicit LongestWrite(AppDatabase& database) : database_(database) {
        database.writer().writeWithoutTransaction([this](db::Connection& db) {
            sqlite3_trace_v2(db.getHandle(), SQLITE_TRACE_PROFILE, &LongestWrite::profiled, this);
        });
    }
    ~LongestWrite() {
        database_.writer().writeWithoutTransaction(
            [](db::Connection& db) { sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr); });
    }
    LongestWrite(const LongestWrite&) = delete;
    LongestWrite& operator=(const LongestWrite&) = delete;

    double milliseconds() const { return longest_; }
    int writes() const { return writes_; }
    double mergeMilliseconds() const { return longestMerge_; }
    int over100ms() const { return over100ms_; }
    // Each write over 100 ms: its time, and the longest statement in it with that statement's
    // time (a COMMIT is a statement too).
    struct Long {
        double ms;
        double statementMs;
        std::string statement;
    };
    const std::vector<Long>& longWrites() const { return long_; }

private:
    static int profiled(unsigned, void* self, void* statement, void* nanoseconds) {
        auto* me = static_cast<LongestWrite*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const auto now = std::chrono::steady_clock::now();
        if (!sql) return 0;
        if (std::strncmp(sql, "BEGIN", 5) == 0) {
            me->begun_ = now;
            me->merging_ = false;
        }
        if (std::strstr(sql, "('merge'")) me->merging_ = true;
        const double statementMs = *static_cast<sqlite3_int64*>(nanoseconds) / 1e6;
        if (std::strncmp(sql, "BEGIN", 5) == 0 || statementMs > me->statementMs_) {
            me->statementMs_ = statementMs;
            me->statement_.assign(sql, strnlen(sql, 90));
        }
        if ((std::strncmp(sql, "COMMIT", 6) == 0 || std::strncmp(sql, "ROLLBACK", 8) == 0) &&
            me->begun_) {
            const double ms = std::chrono::duration<double, std::milli>(now - *me->begun_).count();
            me->longest_ = std::max(me->longest_, ms);
            if (me->merging_) me->longestMerge_ = std::max(me->longestMerge_, ms);
            if (ms > 100) {
                ++me->over100ms_;
                me->long_.push_back({ms, me->statementMs_, me->statement_});
            }
            ++me->writes_;
            me->begun_.reset();
        }
        return 0;
    }

    AppDatabase& database_;
    std::optional<std::chrono::steady_clock::time_point> begun_;
    bool merging_ = false;
    double longest_ = 0;
    double longestMerge_ = 0;
    int over100ms_ = 0;
    int writes_ = 0;
    double statementMs_ = 0;
    std::string statement_;
    std::vector<Long> long_;
};

}  // namespace kelto
