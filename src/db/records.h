#pragma once

// Storing records by their one field list: the table is db::tableName<R>(), the columns are the
// snake-case keys, the primary key is "id". No conflict clauses.

#include <string>
#include <string_view>

#include "db/query.h"

namespace kelto::db {

namespace detail {
std::string insertSQL(std::string_view table, const std::vector<std::string>& columns);
// Sets every column but the first ("id") and matches the row by "id".
std::string updateSQL(std::string_view table, const std::vector<std::string>& columns);

template <Record R>
const std::string& insertSQL() {
    static const std::string sql = insertSQL(tableName<R>(), recordColumns<R>());
    return sql;
}
template <Record R>
const std::string& updateSQL() {
    static const std::string sql = updateSQL(tableName<R>(), recordColumns<R>());
    return sql;
}
}  // namespace detail

template <Record R>
void insert(Connection& db, const R& record) {
    execute(db, detail::insertSQL<R>(), coding::encode(record));
}

// Updates all columns of the row whose id is the record's; false when there is no such row.
template <Record R>
bool update(Connection& db, const R& record) {
    static_assert(std::get<0>(R::fields()).key == "id", "the first field must be the id");
    auto values = coding::encode(record);
    values.push_back(values.front());
    values.erase(values.begin());
    return execute(db, detail::updateSQL<R>(), values) > 0;
}

// Update-else-insert by id.
template <Record R>
void save(Connection& db, const R& record) {
    if (!update(db, record)) insert(db, record);
}

// Every row of the record's table, in stored order.
template <Record R>
std::vector<R> fetchAll(Connection& db) {
    return fetchAll<R>(db, "SELECT * FROM " + std::string(tableName<R>()));
}

// The rows of `sql` (bound to `args`) that decode as R, in order. A row that does not (an
// enumeration text this version does not know, say) is left out and handed to
// `skipped(const SQLite::Statement& row, const coding::DecodingError&)`; database errors throw.
template <Record R, class OnSkip, class... A>
std::vector<R> fetchDecodable(Connection& db, OnSkip&& skipped, const std::string& sql,
                              const A&... args) {
    auto st = prepare(db, sql, args...);
    auto indexes = columnIndexes(st, detail::recordColumns<R>());
    std::vector<R> out;
    while (st.executeStep()) {
        try {
            out.push_back(decodeRow<R>(st, indexes));
        } catch (const coding::DecodingError& e) {
            skipped(static_cast<const SQLite::Statement&>(st), e);
        }
    }
    return out;
}

// The text of the named column of the current row; empty when it is NULL or absent.
std::string columnText(const SQLite::Statement& row, const std::string& name);

}  // namespace kelto::db
