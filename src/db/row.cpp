/*
 * Turns a column's bytes into valid UTF-8 text, and gives a column's stored bytes without copying
 * for lookups.
 */
#include "db/row.h"

#include "core/text.h"

namespace kelto::db {

std::string repairedText(const SQLite::Column& column) {
    // The text first, then its length, as SQLite asks.
    const char* bytes = column.getText();
    return repairedText(std::string_view(bytes, static_cast<std::size_t>(column.getBytes())));
}

std::string repairedText(std::string_view bytes) {
    // Both overloads end here, so a column's text and raw bytes are repaired by the same rule.
    return kelto::text::validUtf8(bytes);
}

std::optional<std::string_view> Row::storedBytes(int column) const {
    const auto value = statement_.getColumn(column);
    if (value.isNull()) return std::nullopt;
    const char* bytes = value.getText();
    return std::string_view(bytes, static_cast<std::size_t>(value.getBytes()));
}

}  // namespace kelto::db
