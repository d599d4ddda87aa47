#pragma once

// Reading the current row of a statement:
//
//     while (st.executeStep()) {
//         db::Row row(st);
//         out.push_back({row.text("app_id"), row.optionalText("project_id"), row.real("seconds")});
//     }
//
// Text leaves the database as valid UTF-8: bytes that are not (a file written by another
// program, a damaged page) become U+FFFD, so nothing downstream (ICU, JSON, the screens) ever
// sees invalid text. Columns are named by index or by name.

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelto::db {

// The column's text (a blob read as text); NULL reads as the empty text.
std::string repairedText(const SQLite::Column& column);
std::string repairedText(std::string_view bytes);

class Row {
public:
    explicit Row(const SQLite::Statement& statement) : statement_(statement) {}

    template <class Column>
    std::string text(Column column) const {
        return repairedText(statement_.getColumn(column));
    }
    // None for NULL.
    template <class Column>
    std::optional<std::string> optionalText(Column column) const {
        auto value = statement_.getColumn(column);
        if (value.isNull()) return std::nullopt;
        return repairedText(value);
    }
    template <class Column>
    double real(Column column) const {
        return statement_.getColumn(column).getDouble();
    }
    template <class Column>
    std::int64_t integer(Column column) const {
        return statement_.getColumn(column).getInt64();
    }
    // The bytes as stored, valid until the statement steps again; none for NULL. For lookups
    // only: text that is kept goes through repairedText.
    std::optional<std::string_view> storedBytes(int column) const;
    template <class Column>
    bool isNull(Column column) const {
        return statement_.isColumnNull(column);
    }

private:
    const SQLite::Statement& statement_;
};

}  // namespace kelto::db
