/*
 * Binds Values to statement parameters, turns result columns back into Values, finds a record's
 * columns by name, reads ids strictly, and logs unreadable rows once per table and id, up to a
 * bound.
 */
#include "db/query.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "core/log.h"
#include "core/text.h"
#include "db/row.h"

namespace kelto::db {

// The empty alternative binds NULL; each other alternative goes to the bind overload of its type.
void bindValue(SQLite::Statement& statement, int index, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                statement.bind(index);
            } else {
                statement.bind(index, v);
            }
        },
        value);
}

// A count of 3 gives "?,?,?" and 0 gives an empty string.
std::string placeholders(std::size_t count) {
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ",?";
    return out;
}

namespace detail {

// Named values leave the positional counter alone, and prepare then skips the count check. "key"
// binds ":key"; an index of 0 means there is no such parameter.
void bindOne(SQLite::Statement& st, int&, const NamedArguments& named) {
    for (const auto& [name, value] : named) {
        std::string parameter = name.starts_with(':') ? name : ":" + name;
        int index = st.getIndex(parameter.c_str());
        if (index == 0) throw Error("No SQL parameter named " + parameter);
        bindValue(st, index, value);
    }
}

// "a = ? AND b = ?" with one value bound throws "takes 2 arguments, 1 given".
void checkArgumentCount(const SQLite::Statement& st, int bound) {
    int expected = st.getBindParameterCount();
    if (expected != bound) {
        throw Error("The SQL statement takes " + std::to_string(expected) + " arguments, " +
                    std::to_string(bound) + " given: " + st.getQuery());
    }
}

}  // namespace detail

// NULL and any other type give the empty Value.
Value columnValue(const SQLite::Statement& st, int index) {
    auto column = st.getColumn(index);
    switch (column.getType()) {
        case SQLITE_INTEGER:
            return std::int64_t{column.getInt64()};
        case SQLITE_FLOAT:
            return column.getDouble();
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return repairedText(column);
        default:
            return {};
    }
}

// Matching ignores case; with duplicate names the first column wins, and an absent name stays -1.
std::vector<int> columnIndexes(const SQLite::Statement& st, const std::vector<std::string>& names) {
    std::vector<int> out(names.size(), -1);
    int count = st.getColumnCount();
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (int c = 0; c < count; ++c) {
            if (sqlite3_stricmp(st.getColumnName(c), names[i].c_str()) == 0) {
                out[i] = c;
                break;
            }
        }
    }
    return out;
}

// An integer or blob id throws instead of being converted; getBytes keeps a NUL inside the text,
// which then faces the UTF-8 check.
Value identity(const SQLite::Statement& st, int index) {
    auto column = st.getColumn(index);
    const int type = column.getType();
    if (type == SQLITE_NULL) return {};
    if (type != SQLITE_TEXT) throw coding::DecodingError("The id is not stored as text");
    const char* bytes = column.getText();
    std::string text(bytes, static_cast<std::size_t>(column.getBytes()));
    if (!text::isValidUtf8(text)) throw coding::DecodingError("The id is not UTF-8 text");
    return text;
}

namespace {

// The stored id of the current row, as it may go into the log; empty when the row has none.
std::pair<int, std::string> loggedIdentity(const SQLite::Statement& row) {
    for (int i = 0; i < row.getColumnCount(); ++i) {
        if (sqlite3_stricmp(row.getColumnName(i), "id") != 0) continue;
        auto column = row.getColumn(i);
        const int type = column.getType();
        if (type == SQLITE_NULL) return {type, "NULL"};
        // getBlob gives the stored bytes for text as well.
        const auto* bytes = static_cast<const char*>(column.getBlob());
        std::string_view stored(bytes, static_cast<std::size_t>(column.getBytes()));
        // The hex covers the first 32 bytes: a 40-byte blob gives 64 digits and an ellipsis.
        if (type == SQLITE_BLOB) {
            constexpr std::size_t kLoggedBytes = 32;
            std::string hex;
            for (char b : stored.substr(0, kLoggedBytes)) {
                hex += fmt::format("{:02X}", static_cast<unsigned char>(b));
            }
            return {type, "X'" + hex + (stored.size() > kLoggedBytes ? "\u2026'" : "'")};
        }
        return {type, "\"" + coding::loggable(stored) + "\""};
    }
    // With no id column the text is empty and is logged as "without an id"; a NULL id gives
    // "NULL".
    return {SQLITE_NULL, {}};
}

}  // namespace

void noteUnreadableRow(std::string_view table, const SQLite::Statement& row,
                       const std::string& error) {
    // One set serves all threads under `mutex`, and logging stops at 256 entries. Rows without an
    // id are keyed by their error, so equal errors in one table log once. Logging runs outside the
    // lock.
    constexpr std::size_t kMostNoted = 256;
    static std::mutex mutex;
    static std::set<std::tuple<std::string, int, std::string>> noted;
    auto [type, id] = loggedIdentity(row);
    {
        std::lock_guard lock(mutex);
        if (noted.size() >= kMostNoted) return;
        // Rows without an id are told apart by what was wrong with them.
        if (!noted.emplace(std::string(table), type, id.empty() ? error : id).second) return;
    }
    log("database")->error("Passed over {} {}, which this version cannot read ({}); it stays "
                           "stored as it is",
                           table.empty() ? "a row" : std::string(table) + " row",
                           id.empty() ? "without an id" : id, coding::loggable(error, 200));
}

}  // namespace kelto::db
