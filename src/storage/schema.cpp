/*
 * Builds the database schema and names its migrations. Helpers write quoted CREATE TABLE and
 * CREATE INDEX statements, and synchronisable tables get the same bookkeeping columns appended
 * after their own. createInitialSchema runs the table groups one after another on one connection
 * to build a new database. migrator() registers that function as "v1", followed by later steps
 * that backfill the rollups, add the covering interval index, add the search structures and add
 * the undecidable-titles table, in that order, on a single shared instance.
 */
#include "storage/schema.h"

#include <string>

#include "storage/activity_search_index.h"
#include "storage/rollups.h"
#include "storage/undecidable_titles.h"

namespace kelto::Schema {
namespace {

// The bookkeeping columns of every synchronisable table, appended last.
std::string syncColumns() {
    // The text starts with a comma and a newline so it can follow the caller's last column
    // directly. The caller's column list must therefore be non-empty and must not end with a
    // comma.
    return ",\n"
           "  \"device_id\" TEXT NOT NULL,\n"
           "  \"created_at\" DOUBLE NOT NULL,\n"
           "  \"updated_hlc\" TEXT NOT NULL,\n"
           "  \"deleted\" BOOLEAN NOT NULL DEFAULT 0";
}

// The table name is wrapped in double quotes, and the caller's column text is inserted unchanged
// ahead of device_id, created_at, updated_hlc and deleted.
void createSyncTable(db::Connection& db, const std::string& name, const std::string& columns) {
    db.exec("CREATE TABLE \"" + name + "\" (\n" + columns + syncColumns() + "\n)");
}

// Builds a quoted, comma-separated column list in the order given. For example, {"app_id",
// "started_at"} becomes "app_id", "started_at". Order matters, because SQLite can only use an
// index for a range or sort on its first columns.
void createIndex(db::Connection& db, const std::string& name, const std::string& table,
                 std::initializer_list<std::string> columns) {
    std::string list;
    // Only the first column is written without a leading ", ", because list is still empty at that
    // point.
    for (const auto& column : columns) list += (list.empty() ? "\"" : ", \"") + column + "\"";
    db.exec("CREATE INDEX \"" + name + "\" ON \"" + table + "\"(" + list + ")");
}

// An index named after its table and column, created with the table.
void createColumnIndex(db::Connection& db, const std::string& table, const std::string& column) {
    createIndex(db, table + "_on_" + column, table, {column});
}

void createDeviceTable(db::Connection& db) {
    db.exec(
        "CREATE TABLE \"device\" (\n"
        "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
        "  \"name\" TEXT NOT NULL,\n"
        "  \"model\" TEXT,\n"
        "  \"is_local\" BOOLEAN NOT NULL DEFAULT 0,\n"
        "  \"last_seen\" DOUBLE\n"
        ")");
}

// app and activity_segment are synchronisable tables. The segment's deleted flag comes from
// syncColumns, and the rollups and overlap condition test it to keep only live segments.
void createActivityTables(db::Connection& db) {
    createSyncTable(db, "app",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"name\" TEXT NOT NULL,\n"
                    "  \"category\" TEXT,\n"
                    "  \"first_seen\" DOUBLE NOT NULL,\n"
                    "  \"last_seen\" DOUBLE NOT NULL");
    createSyncTable(db, "activity_segment",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"app_id\" TEXT NOT NULL,\n"
                    "  \"started_at\" DOUBLE NOT NULL,\n"
                    "  \"ended_at\" DOUBLE NOT NULL,\n"
                    "  \"duration\" DOUBLE GENERATED ALWAYS AS (ended_at - started_at) STORED,\n"
                    "  \"tz_offset\" INTEGER NOT NULL,\n"
                    "  \"context_type\" TEXT,\n"
                    "  \"context_value\" TEXT,\n"
                    "  \"context_domain\" TEXT,\n"
                    "  \"context_root\" TEXT,\n"
                    "  \"window_title\" TEXT,\n"
                    "  \"manual_project_id\" TEXT,\n"
                    "  \"manual_hlc\" TEXT,\n"
                    "  \"project_id\" TEXT,\n"
                    "  \"rule_id\" TEXT");
    // The Rollups statements bound and order segments by started_at, and the other indexes pair an
    // app, project or device with started_at for per-key reads in time order.
    createIndex(db, "idx_segment_start", "activity_segment", {"started_at"});
    createIndex(db, "idx_segment_app_start", "activity_segment", {"app_id", "started_at"});
    createIndex(db, "idx_segment_project_start", "activity_segment", {"project_id", "started_at"});
    createIndex(db, "idx_segment_device_start", "activity_segment", {"device_id", "started_at"});
}

void createProjectTables(db::Connection& db) {
    createSyncTable(db, "project",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"parent_id\" TEXT,\n"
                    "  \"name\" TEXT NOT NULL,\n"
                    "  \"color_hex\" TEXT NOT NULL,\n"
                    "  \"icon\" TEXT,\n"
                    "  \"sort_order\" DOUBLE NOT NULL DEFAULT 0,\n"
                    "  \"archived\" BOOLEAN NOT NULL DEFAULT 0");
    createColumnIndex(db, "project", "parent_id");
    createSyncTable(db, "project_rule",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"project_id\" TEXT NOT NULL,\n"
                    "  \"priority\" DOUBLE NOT NULL,\n"
                    "  \"enabled\" BOOLEAN NOT NULL DEFAULT 1,\n"
                    "  \"match_mode\" TEXT NOT NULL");
    createColumnIndex(db, "project_rule", "project_id");
    createSyncTable(db, "project_rule_condition",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"rule_id\" TEXT NOT NULL,\n"
                    "  \"field\" TEXT NOT NULL,\n"
                    "  \"operator\" TEXT NOT NULL,\n"
                    "  \"value\" TEXT NOT NULL,\n"
                    "  \"negate\" BOOLEAN NOT NULL DEFAULT 0");
    createColumnIndex(db, "project_rule_condition", "rule_id");
}

void createScheduleTables(db::Connection& db) {
    createSyncTable(db, "schedule",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"name\" TEXT,\n"
                    "  \"kind\" TEXT NOT NULL,\n"
                    "  \"applies_to_device\" TEXT");
    createSyncTable(db, "schedule_window",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"schedule_id\" TEXT NOT NULL,\n"
                    "  \"weekday\" INTEGER NOT NULL,\n"
                    "  \"start_minute\" INTEGER NOT NULL,\n"
                    "  \"end_minute\" INTEGER NOT NULL");
    createColumnIndex(db, "schedule_window", "schedule_id");
    createSyncTable(db, "ignore_rule",
                    "  \"id\" TEXT PRIMARY KEY NOT NULL,\n"
                    "  \"kind\" TEXT NOT NULL,\n"
                    "  \"value\" TEXT NOT NULL,\n"
                    "  \"schedule_id\" TEXT,\n"
                    "  \"applies_to_device\" TEXT,\n"
                    "  \"enabled\" BOOLEAN NOT NULL DEFAULT 1");
}

// These tables are created without syncColumns. change_log has an AUTOINCREMENT key, so a seq
// value is not reused after its row is deleted.
void createLocalOnlyTables(db::Connection& db) {
    db.exec(
        "CREATE TABLE \"change_log\" (\n"
        "  \"seq\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  \"table_name\" TEXT NOT NULL,\n"
        "  \"record_id\" TEXT NOT NULL,\n"
        "  \"hlc\" TEXT NOT NULL,\n"
        "  \"op\" TEXT NOT NULL,\n"
        "  \"pushed\" BOOLEAN NOT NULL DEFAULT 0\n"
        ")");
    createIndex(db, "idx_change_log_record", "change_log", {"table_name", "record_id"});
    createIndex(db, "idx_change_log_hlc", "change_log", {"hlc"});
    db.exec(
        "CREATE TABLE \"sync_state\" (\n"
        "  \"server_id\" TEXT PRIMARY KEY NOT NULL,\n"
        "  \"server_url\" TEXT NOT NULL,\n"
        "  \"pull_cursor\" TEXT,\n"
        "  \"last_sync\" DOUBLE,\n"
        "  \"status\" TEXT\n"
        ")");
    // app_id and project_id are nullable, yet they are part of the key. Rollups matches them with
    // IS so that NULL rows still match their group.
    db.exec(
        "CREATE TABLE \"daily_rollup\" (\n"
        "  \"day\" TEXT NOT NULL,\n"
        "  \"device_id\" TEXT NOT NULL,\n"
        "  \"app_id\" TEXT,\n"
        "  \"project_id\" TEXT,\n"
        "  \"seconds\" DOUBLE NOT NULL,\n"
        "  PRIMARY KEY (\"day\", \"device_id\", \"app_id\", \"project_id\")\n"
        ")");
    db.exec(
        "CREATE TABLE \"calendar_selection\" (\n"
        "  \"calendar_identifier\" TEXT PRIMARY KEY NOT NULL,\n"
        "  \"enabled\" BOOLEAN NOT NULL DEFAULT 1\n"
        ")");
    db.exec(
        "CREATE TABLE \"setting\" (\n"
        "  \"key\" TEXT PRIMARY KEY NOT NULL,\n"
        "  \"value\" TEXT,\n"
        "  \"synced\" BOOLEAN NOT NULL DEFAULT 0\n"
        ")");
}

// Holds every column the interval reads of the reports take (ReportQueries::statSegmentTable),
// interval columns first, so a year's read walks the index alone instead of fetching each of
// its wide rows from the table.
void createSegmentIntervalIndex(db::Connection& db) {
    // deleted is the last column, so the deleted = 0 test of SegmentOverlap::condition can be
    // answered from the index together with the interval bounds.
    createIndex(db, "idx_segment_interval", "activity_segment",
                {"started_at", "ended_at", "app_id", "project_id", "deleted"});
}

}  // namespace

// Creates every table and index of the "v1" step: 14 tables and 10 indexes.
void createInitialSchema(db::Connection& db) {
    createDeviceTable(db);
    createActivityTables(db);
    createProjectTables(db);
    createScheduleTables(db);
    createLocalOnlyTables(db);
}

// The function-local static is built once, on first call and in a thread-safe way under C++11.
// Every caller gets the same Migrator, with steps registered in the order listed.
const db::Migrator& migrator() {
    static const db::Migrator instance =
        db::Migrator()
            .registerMigration("v1", createInitialSchema)
            .registerMigration("v2-backfill-rollups", Rollups::rebuildAll)
            .registerMigration("v3-segment-interval-index", createSegmentIntervalIndex)
            .registerMigration("v4-activity-search-index", ActivitySearchIndex::create)
            .registerMigration("v5-activity-search-tails", ActivitySearchIndex::createTails)
            .registerMigration("v6-rule-walk-undecidable", UndecidableTitles::create);
    return instance;
}

}  // namespace kelto::Schema
