#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "storage/sync_writer.h"

// Deleting rows of projects, rules and conditions by rowid, whatever they hold: a row this
// version cannot read (another version's operator, text in a number column, an id that is not
// text) is reached as surely as the others, and none is taken for another row with the same
// text.
namespace kelto::RowTombstones {

// Rowids of the live project rows at or below the project whose id is this text, following the
// parent links as stored (a parent stored as a blob names only the row whose id is that blob).
std::vector<std::int64_t> projectSubtree(db::Connection& db, const std::string& projectID);

// Rowids of the live rows of `table` that satisfy `condition`, in rowid order.
std::vector<std::int64_t> liveRows(db::Connection& db, std::string_view table,
                                   const std::string& condition, const db::Arguments& arguments);

// Inside the writer's transaction: marks the live row deleted with this device (where the row
// names none) and a new stamp, and logs the deletion under the id as stored. Returns whether
// there was such a row.
bool tombstone(const SyncWriter& writer, std::string_view table, std::int64_t rowid);

struct RuleRows {
    int rules = 0;
    int conditions = 0;
};
// The live conditions of the rule row, then the rule row.
RuleRows tombstoneRule(const SyncWriter& writer, std::int64_t ruleRowid);

}  // namespace kelto::RowTombstones
