#pragma once

// Raw SQL with bound arguments and typed fetches on one connection:
//
//     db::execute(db, "DELETE FROM setting WHERE key = ?", key);
//     auto max = db::fetchOne<std::string>(db, "SELECT MAX(hlc) FROM change_log");
//     auto projects = db::fetchAll<Project>(db, "SELECT * FROM project WHERE archived = ?", false);
//
// Arguments are bound in order; an `Arguments` list expands in place (for IN lists) and a
// `NamedArguments` list binds ":name" parameters. Values are never spliced into the SQL text.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record_coding.h"
#include "db/error.h"

namespace kelto::db {

using Connection = SQLite::Database;
using Value = coding::Value;
using Arguments = std::vector<Value>;
using NamedArguments = std::vector<std::pair<std::string, Value>>;

// A type whose rows decode by column name from its one field list.
template <class R>
concept Record = requires {
    R::fields();
};

// The record's table: the static `R::databaseTableName`, `R::syncTableName` or `R::tableName`;
// empty for a record read from a query of its own.
template <Record R>
constexpr std::string_view tableName() {
    if constexpr (requires { R::databaseTableName; }) {
        return R::databaseTableName;
    } else if constexpr (requires { R::syncTableName; }) {
        return R::syncTableName;
    } else if constexpr (requires { R::tableName; }) {
        return R::tableName;
    } else {
        return {};
    }
}

// --- arguments ---------------------------------------------------------------------------

inline Value argument(const Value& v) {
    return v;
}
inline Value argument(std::nullopt_t) {
    return {};
}
inline Value argument(const std::string& v) {
    return v;
}
inline Value argument(std::string_view v) {
    return std::string(v);
}
inline Value argument(const char* v) {
    return std::string(v);
}
inline Value argument(double v) {
    return v;
}
inline Value argument(bool v) {
    return std::int64_t{v ? 1 : 0};
}
inline Value argument(Date v) {
    return secondsSince1970(v);
}
template <std::integral I>
requires(!std::same_as<I, bool>) Value argument(I v) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
        if (v > static_cast<I>(INT64_MAX)) throw Error("Integer argument out of range");
    }
    return static_cast<std::int64_t>(v);
}
template <StoredEnum E>
Value argument(E v) {
    return std::string(toString(v));
}
template <class T>
Value argument(const std::optional<T>& v) {
    return v ? argument(*v) : Value{};
}

void bindValue(SQLite::Statement& statement, int index, const Value& value);

namespace detail {
inline void bindOne(SQLite::Statement& st, int& index, const Arguments& list) {
    for (const auto& v : list) bindValue(st, ++index, v);
}
void bindOne(SQLite::Statement& st, int& index, const NamedArguments& named);
template <class T>
void bindOne(SQLite::Statement& st, int& index, const T& v) {
    bindValue(st, ++index, argument(v));
}
// Positional arguments must match the statement's parameters exactly.
void checkArgumentCount(const SQLite::Statement& st, int bound);
}  // namespace detail

// "?,?,?": one parameter per value of an IN list.
std::string placeholders(std::size_t count);

// Prepares `sql` and binds the arguments.
template <class... A>
SQLite::Statement prepare(Connection& db, const std::string& sql, const A&... args) {
    SQLite::Statement st(db, sql);
    int index = 0;
    (detail::bindOne(st, index, args), ...);
    if constexpr (!(std::same_as<A, NamedArguments> || ...)) detail::checkArgumentCount(st, index);
    return st;
}

// Runs a statement that returns no rows; the number of rows it changed.
template <class... A>
int execute(Connection& db, const std::string& sql, const A&... args) {
    auto st = prepare(db, sql, args...);
    return st.exec();
}

// --- reading values ----------------------------------------------------------------------

Value columnValue(const SQLite::Statement& st, int index);

// Column indexes of a record's fields in a statement's result, by column name (-1 = absent).
std::vector<int> columnIndexes(const SQLite::Statement& st, const std::vector<std::string>& names);

// The stored id exactly, as the "id" field of a record reads it: a row whose id is not UTF-8
// text (a blob another program wrote, say) would otherwise read as the row with that text, and
// then be shown, changed or deleted in its place. Throws coding::DecodingError for such a row.
Value identity(const SQLite::Statement& st, int index);

// Decodes the current row of `st` into a record; extra columns are ignored.
template <Record R>
R decodeRow(const SQLite::Statement& st, const std::vector<int>& indexes) {
    return coding::decode<R>([&](std::size_t i, std::string_view key) -> std::optional<Value> {
        if (indexes[i] < 0) return std::nullopt;
        if (key == "id") return identity(st, indexes[i]);
        return columnValue(st, indexes[i]);
    });
}

// Logs, once per table and stored id, that a row was passed over because this version cannot
// read it; the id goes into the log escaped. Thread-safe and bounded, as coding::noteUnknownText.
void noteUnreadableRow(std::string_view table, const SQLite::Statement& row,
                       const std::string& error);

namespace detail {
template <class R>
const std::vector<std::string>& recordColumns() {
    static const std::vector<std::string> names = coding::columns<R>();
    return names;
}

// Reads rows of `st` into T: a record by column names, anything else from the first column.
// Of many records, one this version cannot read is passed over (noteUnreadableRow) and stays
// stored as it is; the first alone throws coding::DecodingError, as the caller asked for it.
template <class T, class Sink>
void readRows(SQLite::Statement& st, Sink&& sink, bool firstOnly) {
    if constexpr (Record<T>) {
        auto indexes = columnIndexes(st, recordColumns<T>());
        while (st.executeStep()) {
            if (firstOnly) return sink(decodeRow<T>(st, indexes));
            try {
                sink(decodeRow<T>(st, indexes));
            } catch (const coding::DecodingError& error) {
                noteUnreadableRow(tableName<T>(), st, error.what());
            }
        }
    } else {
        while (st.executeStep()) {
            T value{};
            coding::decodeValue(columnValue(st, 0), value, st.getColumnName(0));
            sink(std::move(value));
            if (firstOnly) return;
        }
    }
}
}  // namespace detail

// All rows as T; rows of a record this version cannot read are passed over.
template <class T, class... A>
std::vector<T> fetchAll(Connection& db, const std::string& sql, const A&... args) {
    auto st = prepare(db, sql, args...);
    std::vector<T> out;
    detail::readRows<T>(
        st, [&](T&& v) { out.push_back(std::move(v)); }, false);
    return out;
}

// The first row as T; no value when there is no row (or, for a single value, when it is NULL).
// A record this version cannot read throws coding::DecodingError.
template <class T, class... A>
std::optional<T> fetchOne(Connection& db, const std::string& sql, const A&... args) {
    auto st = prepare(db, sql, args...);
    if constexpr (Record<T>) {
        std::optional<T> out;
        detail::readRows<T>(
            st, [&](T&& v) { out = std::move(v); }, true);
        return out;
    } else {
        if (!st.executeStep() || st.isColumnNull(0)) return std::nullopt;
        T value{};
        coding::decodeValue(columnValue(st, 0), value, st.getColumnName(0));
        return value;
    }
}

}  // namespace kelto::db
