#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/record_coding.h"

namespace kelto {

// One row of the change log: which record changed, when (its new HLC text) and how.
struct ChangeLogEntry {
    static constexpr std::string_view databaseTableName = "change_log";

    enum class Operation { upsert, delete_ };

    // Assigned by SQLite on insert.
    std::optional<std::int64_t> seq;
    std::string tableName;
    std::string recordID;
    std::string hlc;
    Operation op = Operation::upsert;
    bool pushed = false;

    static constexpr auto fields() {
        using S = ChangeLogEntry;
        return std::tuple{coding::field("seq", &S::seq),
                          coding::field("tableName", &S::tableName),
                          coding::field("recordId", &S::recordID),
                          coding::field("hlc", &S::hlc),
                          coding::field("op", &S::op),
                          coding::field("pushed", &S::pushed)};
    }

    bool operator==(const ChangeLogEntry&) const = default;
};

template <>
struct EnumTexts<ChangeLogEntry::Operation> {
    static constexpr std::array<std::string_view, 2> values{"upsert", "delete"};
};

}  // namespace kelto
