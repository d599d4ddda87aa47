#include "db/query.h"

#include <sqlite3.h>

#include <string>

#include "db/row.h"

namespace kelto::db {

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

std::string placeholders(std::size_t count) {
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ",?";
    return out;
}

namespace detail {

void bindOne(SQLite::Statement& st, int&, const NamedArguments& named) {
    for (const auto& [name, value] : named) {
        std::string parameter = name.starts_with(':') ? name : ":" + name;
        int index = st.getIndex(parameter.c_str());
        if (index == 0) throw Error("No SQL parameter named " + parameter);
        bindValue(st, index, value);
    }
}

void checkArgumentCount(const SQLite::Statement& st, int bound) {
    int expected = st.getBindParameterCount();
    if (expected != bound) {
        throw Error("The SQL statement takes " + std::to_string(expected) + " arguments, " +
                    std::to_string(bound) + " given: " + st.getQuery());
    }
}

}  // namespace detail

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

}  // namespace kelto::db
