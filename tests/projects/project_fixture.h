/*
 * Gives each project test a fresh in-memory AppDatabase, a ProjectStore built on it, and helpers
 * that write segments and read rows back. Writes go through the database's writer and reads
 * through its pool, each helper opening its own access. StatementCounter takes the connection
 * handle a read lends it and keeps a SQLite trace hook on that handle until the counter is
 * destroyed, counting the statements whose text starts with its prefix.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "projects/project_store.h"
#include "storage/rollups.h"
#include "storage/storage_test_support.h"

namespace kelto::testing {

// Counts the statements that begin with a prefix, on the in-memory database's one connection.
class StatementCounter {
public:
    // The hook is registered on the handle taken inside the read and stays after the read returns;
    // every callback receives `this`, so the counter must stay alive and in place while statements
    // run.
    StatementCounter(AppDatabase& database, std::string prefix) : prefix_(std::move(prefix)) {
        database.pool().read([&](db::Connection& c) {
            handle_ = c.getHandle();
            sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
        });
    }
    // A zero mask with a null callback removes the hook.
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    int count() const { return count_; }

private:
    // SQLite calls this as a traced statement runs. sqlite3_sql gives the statement's text as
    // prepared, and the match is a case-sensitive prefix test: with prefix "UPDATE", "UPDATE
    // project ..." counts but "update project ..." does not. The callback returns zero, as
    // SQLite's trace interface asks.
    static int onStatement(unsigned, void* self, void* statement, void*) {
        auto* counter = static_cast<StatementCounter*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::string_view(sql).starts_with(counter->prefix_)) ++counter->count_;
        return 0;
    }

    sqlite3* handle_ = nullptr;
    std::string prefix_;
    int count_ = 0;
};

// An in-memory database with a project store and helpers to set up activity and read it back.
class ProjectFixture : public ::testing::Test {
protected:
    template <class F>
    auto read(F&& body) -> std::invoke_result_t<F&, db::Connection&> {
        return database_->pool().read(std::forward<F>(body));
    }

    // Inserts the segments as they are (attribution included) and rebuilds the rollups.
    void addSegments(const std::vector<ActivitySegment>& segments) {
        // The inserts and the rollup rebuild share one write, so the rollups include the whole
        // batch; segments keep whatever projectID and ruleID they carry, because no rule runs
        // here.
        database_->writer().write([&](db::Connection& c) {
            for (const auto& s : segments) db::insert(c, s);
            Rollups::rebuildAll(c);
        });
    }
    void addSegment(const ActivitySegment& s) { addSegments({s}); }

    // A segment of `app` with its project folder.
    static ActivitySegment folderSegment(std::string id, std::string app, double start,
                                         double seconds, std::optional<std::string> root) {
        auto s = segment(std::move(id), std::move(app), start, seconds);
        s.contextType = ContextType::folder;
        s.contextValue = root;
        s.contextDomain = std::nullopt;
        s.contextRoot = std::move(root);
        return s;
    }

    // A rule of the project with one condition "app equals `app`".
    ProjectRule appRule(const std::string& projectID, const std::string& app, double priority,
                        const std::string& id) {
        // The rule's one condition gets the rule id plus ".c", so rule "top" owns condition
        // "top.c", which later tests look up by that id.
        ProjectRule rule;
        rule.id = id;
        rule.projectID = projectID;
        rule.priority = priority;
        return store_.saveRule(rule, {appCondition(id + ".c", app)});
    }

    static RuleCondition appCondition(std::string id, std::string app, std::string ruleID = {}) {
        RuleCondition condition;
        condition.id = std::move(id);
        condition.ruleID = std::move(ruleID);
        condition.field = RuleField::app;
        condition.op = RuleOperator::equals;
        condition.value = std::move(app);
        return condition;
    }

    // Dereferences the fetched optional, so the id must name an existing row.
    ProjectRule rule(const std::string& id) {
        return *read([&](db::Connection& c) {
            return db::fetchOne<ProjectRule>(c, "SELECT * FROM project_rule WHERE id = ?", id);
        });
    }

    Project project(const std::string& name, std::optional<std::string> parent = std::nullopt) {
        return store_.createProject(name, "#0090FF", std::nullopt, std::move(parent));
    }

    ActivitySegment stored(const std::string& id) {
        return *read([&](db::Connection& c) {
            return db::fetchOne<ActivitySegment>(c, "SELECT * FROM activity_segment WHERE id = ?",
                                                 id);
        });
    }
    // Read alone, so that it also serves rows the rest of which cannot be read.
    ProjectAssignment attribution(const std::string& id) {
        // Throws std::runtime_error when no row has this id; a NULL column becomes an empty
        // optional.
        return read([&](db::Connection& c) {
            SQLite::Statement st(c, "SELECT project_id, rule_id FROM activity_segment WHERE id = ?");
            st.bind(1, id);
            if (!st.executeStep()) throw std::runtime_error("no segment " + id);
            auto text = [&](int column) -> std::optional<std::string> {
                if (st.isColumnNull(column)) return std::nullopt;
                return st.getColumn(column).getString();
            };
            return ProjectAssignment{text(0), text(1)};
        });
    }

    // Rollup seconds of a day per project (none: unassigned).
    std::map<std::optional<std::string>, double> rollups(const std::string& day) {
        // A NULL project_id groups under the nullopt key; a day with no rollup rows gives an empty
        // map.
        return read([&](db::Connection& c) {
            std::map<std::optional<std::string>, double> out;
            auto st = db::prepare(
                c, "SELECT project_id, SUM(seconds) FROM daily_rollup WHERE day = ? GROUP BY 1",
                day);
            while (st.executeStep()) {
                std::optional<std::string> project;
                if (!st.isColumnNull(0)) project = st.getColumn(0).getString();
                out[project] = st.getColumn(1).getDouble();
            }
            return out;
        });
    }

    template <class T>
    std::vector<T> all(const std::string& sql) {
        return read([&](db::Connection& c) { return db::fetchAll<T>(c, sql); });
    }
    std::int64_t count(const std::string& sql) { return readOne<std::int64_t>(*database_, sql); }
    // The rowids of the segments whose ids are this text, as a screen reads them.
    std::vector<std::int64_t> rowsOf(const std::vector<std::string>& ids) {
        std::vector<std::int64_t> rows;
        for (const auto& id : ids) {
            for (auto row : read([&](db::Connection& c) {
                     return db::fetchAll<std::int64_t>(
                         c, "SELECT rowid FROM activity_segment WHERE id = ?", id);
                 })) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    // Declared before store_, so the database exists when the store is built from it and is
    // destroyed after the store.
    std::unique_ptr<AppDatabase> database_ = memoryDatabase();
    ProjectStore store_{*database_};
};

}  // namespace kelto::testing
