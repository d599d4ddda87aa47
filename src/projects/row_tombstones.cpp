/*
 * Finds and soft-deletes project, rule and condition rows by rowid. Values are compared as a pair
 * of SQLite storage class and bytes, so the same bytes stored as text and as a blob never match.
 * projectSubtree reads every live project once and follows parent links in memory. tombstone marks
 * one row deleted and logs the change in the same writer, and tombstoneRule applies it to the
 * rule's conditions before the rule itself.
 */
#include "projects/row_tombstones.h"

#include <sqlite3.h>

#include <map>
#include <set>
#include <utility>

namespace kelto::RowTombstones {
namespace {

// A stored value as SQL compares it: its kind and its bytes.
using StoredKey = std::pair<int, std::string>;

StoredKey storedKey(const SQLite::Column& column) {
    const auto* bytes = static_cast<const char*>(column.getBlob());
    return {column.getType(), std::string(bytes, static_cast<std::size_t>(column.getBytes()))};
}

std::string quoted(std::string_view table) {
    return "\"" + std::string(table) + "\"";
}

}  // namespace

std::vector<std::int64_t> projectSubtree(db::Connection& db, const std::string& projectID) {
    struct Row {
        std::int64_t rowid;
        StoredKey id;
    };
    std::multimap<StoredKey, Row> children;
    std::vector<Row> roots;
    // The root key is text, so only rows whose id is stored as text with exactly these bytes are
    // roots; every such live row is kept.
    const StoredKey top{SQLITE_TEXT, projectID};
    SQLite::Statement st(db, "SELECT rowid, id, parent_id FROM project WHERE deleted = 0");
    while (st.executeStep()) {
        Row row{st.getColumn(0).getInt64(), storedKey(st.getColumn(1))};
        if (row.id == top) roots.push_back(row);
        if (!st.isColumnNull(2)) children.emplace(storedKey(st.getColumn(2)), std::move(row));
    }
    std::vector<std::int64_t> out;
    std::set<std::int64_t> reached;
    // Seeding visited with the root stops a cycle leading back to it from being expanded again.
    std::set<StoredKey> visited{top};
    std::vector<StoredKey> stack{top};
    for (const Row& row : roots) {
        if (reached.insert(row.rowid).second) out.push_back(row.rowid);
    }
    // Each id is followed once, so parent cycles end.
    while (!stack.empty()) {
        const StoredKey parent = std::move(stack.back());
        stack.pop_back();
        auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            // A root can also appear as another row's child, so reached keeps each rowid in the
            // output once.
            if (reached.insert(it->second.rowid).second) out.push_back(it->second.rowid);
            if (visited.insert(it->second.id).second) stack.push_back(it->second.id);
        }
    }
    return out;
}

std::vector<std::int64_t> liveRows(db::Connection& db, std::string_view table,
                                   const std::string& condition, const db::Arguments& arguments) {
    return db::fetchAll<std::int64_t>(db,
                                      "SELECT rowid FROM " + quoted(table) +
                                          " WHERE deleted = 0 AND (" + condition + ") ORDER BY rowid",
                                      arguments);
}

bool tombstone(const SyncWriter& writer, std::string_view table, std::int64_t rowid) {
    // One stamp is shared by the row update and its log entry.
    const std::string hlc = writer.clock.now().description();
    const int changed = db::execute(
        writer.db,
        "UPDATE " + quoted(table) +
            " SET deleted = 1, updated_hlc = ?,\n"
            "  device_id = CASE WHEN device_id IS NULL OR device_id = '' THEN ? ELSE device_id END\n"
            "WHERE rowid = ? AND deleted = 0",
        hlc, writer.deviceID, rowid);
    // Zero rows changed means the row is gone or already deleted; no log entry is written, so a
    // repeated call does nothing.
    if (changed == 0) return false;
    // The id as stored, a blob included: the log names this row and no other.
    db::execute(writer.db,
                "INSERT INTO change_log (table_name, record_id, hlc, op, pushed)\n"
                "SELECT ?, id, ?, ?, 0 FROM " + quoted(table) + " WHERE rowid = ?",
                table, hlc, ChangeLogEntry::Operation::delete_, rowid);
    return true;
}

RuleRows tombstoneRule(const SyncWriter& writer, std::int64_t ruleRowid) {
    RuleRows removed;
    // Conditions always go before their rule.
    for (std::int64_t condition :
         liveRows(writer.db, "project_rule_condition",
                  "rule_id = (SELECT id FROM project_rule WHERE rowid = ?)", {ruleRowid})) {
        removed.conditions += tombstone(writer, "project_rule_condition", condition) ? 1 : 0;
    }
    removed.rules = tombstone(writer, "project_rule", ruleRowid) ? 1 : 0;
    return removed;
}

}  // namespace kelto::RowTombstones
