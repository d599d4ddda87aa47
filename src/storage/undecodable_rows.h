#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/records.h"

namespace kelto {

// Reads a table for a cache without the rows this version cannot decode (an enumeration text
// written by a newer one, say): one such row must not stop tracking. The rows stay stored
// untouched; each is logged once at error level with its table and id (db::noteUnreadableRow),
// however often the cache reloads.
class UndecodableRows {
public:
    // The rows of `sql` (every row of the table by default) that decode.
    template <db::Record R>
    std::vector<R> fetchAll(db::Connection& db, const std::string& sql = allRows<R>()) {
        return fetchAllTelling<R>(db, [](const SQLite::Statement&) {}, sql);
    }
    // The rows of `sql`, bound to `args`, that decode.
    template <db::Record R, class... A>
    std::vector<R> fetchWhere(db::Connection& db, const std::string& sql, const A&... args) {
        return fetchWhereTelling<R>(db, [](const SQLite::Statement&) {}, sql, args...);
    }
    // `alsoSkipped(row)` sees each left-out row too.
    template <db::Record R, class OnSkip>
    std::vector<R> fetchAllTelling(db::Connection& db, OnSkip&& alsoSkipped,
                            const std::string& sql = allRows<R>()) {
        return fetchWhereTelling<R>(db, alsoSkipped, sql);
    }
    template <db::Record R, class OnSkip, class... A>
    std::vector<R> fetchWhereTelling(db::Connection& db, OnSkip&& alsoSkipped, const std::string& sql,
                                     const A&... args) {
        return db::fetchDecodable<R>(
            db,
            [&](const SQLite::Statement& row, const coding::DecodingError& error) {
                db::noteUnreadableRow(db::tableName<R>(), row, error.what());
                alsoSkipped(row);
            },
            sql, args...);
    }

private:
    template <db::Record R>
    static std::string allRows() {
        return "SELECT * FROM " + std::string(db::tableName<R>());
    }
};

}  // namespace kelto
