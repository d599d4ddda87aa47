/*
 * Builds the parameterised INSERT and UPDATE statements that the header's templates make once per
 * record type and keep, with every table and column name in double quotes. It also reads one named
 * column of a result row as text.
 */
#include "db/records.h"

namespace kelto::db::detail {

namespace {
std::string quoteName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}
}  // namespace

// Makes one placeholder per column, in the columns' order: for "t" with {"id", "name"} the result
// is INSERT INTO "t" ("id", "name") VALUES (?, ?).
std::string insertSQL(std::string_view table, const std::vector<std::string>& columns) {
    std::string names;
    std::string marks;
    for (const auto& c : columns) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoteName(c);
        marks += "?";
    }
    return "INSERT INTO " + quoteName(table) + " (" + names + ") VALUES (" + marks + ")";
}

std::string updateSQL(std::string_view table, const std::vector<std::string>& columns) {
    std::string sets;
    // Starting at 1 leaves the first column out of the SET list: {"id", "name"} gives UPDATE "t"
    // SET "name" = ? WHERE "id" = ?, so the first column's value must be bound last.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (!sets.empty()) sets += ", ";
        sets += quoteName(columns[i]) + " = ?";
    }
    return "UPDATE " + quoteName(table) + " SET " + sets + " WHERE " + quoteName(columns.front()) +
           " = ?";
}

}  // namespace kelto::db::detail

namespace kelto::db {

// Takes the first column whose name matches. An integer reads as its decimal digits, and any other
// kind of value reads as empty.
std::string columnText(const SQLite::Statement& row, const std::string& name) {
    for (int i = 0; i < row.getColumnCount(); ++i) {
        if (name == row.getColumnName(i)) {
            auto value = columnValue(row, i);
            if (auto* text = std::get_if<std::string>(&value)) return *text;
            if (auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
            return {};
        }
    }
    return {};
}

}  // namespace kelto::db
