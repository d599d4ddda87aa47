#include "projects/rule_applier.h"

#include <limits>
#include <memory>
#include <mutex>
#include <set>

#include "storage/rollups.h"

namespace kelto::RuleApplier {
namespace {

const std::string kNextRows =
    "SELECT * FROM activity_segment\n"
    "WHERE deleted = 0 AND (started_at > :at OR (started_at = :at AND id > :id))\n"
    "ORDER BY started_at, id\n"
    "LIMIT :limit";

}  // namespace

int update(const std::vector<ActivitySegment>& segments, const RuleSet& rules, db::Connection& db) {
    std::set<std::string> days;
    int changed = 0;
    std::unique_ptr<SQLite::Statement> statement;
    for (const ActivitySegment& segment : segments) {
        auto [projectID, ruleID] = rules.projectAssignment(segment);
        if (projectID == segment.projectID && ruleID == segment.ruleID) continue;
        if (statement) {
            statement->reset();
        } else {
            statement = std::make_unique<SQLite::Statement>(
                db, "UPDATE activity_segment SET project_id = ?, rule_id = ? WHERE id = ?");
        }
        db::bindValue(*statement, 1, db::argument(projectID));
        db::bindValue(*statement, 2, db::argument(ruleID));
        db::bindValue(*statement, 3, db::argument(segment.id));
        statement->exec();
        if (projectID != segment.projectID) {
            ++changed;
            days.insert(segment.dayKey());
        }
    }
    Rollups::rebuild(days, db);
    return changed;
}

Batch applyBatch(AppDatabase& database, const RuleSet& rules, const Cursor& cursor, int batchSize) {
    return database.writer().write([&](db::Connection& db) {
        auto rows =
            db::fetchAll<ActivitySegment>(db, kNextRows,
                                          db::NamedArguments{{"at", db::argument(cursor.startedAt)},
                                                             {"id", db::argument(cursor.id)},
                                                             {"limit", db::argument(batchSize)}});
        Batch batch;
        batch.changed = update(rows, rules, db);
        batch.count = static_cast<int>(rows.size());
        if (!rows.empty()) {
            batch.last = Cursor{secondsSince1970(rows.back().startedAt), rows.back().id};
        }
        return batch;
    });
}

int reapply(AppDatabase& database, std::optional<Date> since, int batchSize,
            const std::function<void()>& afterBatch) {
    const Cursor start{since ? secondsSince1970(*since) : std::numeric_limits<double>::lowest(), ""};
    std::shared_ptr<const RuleSet> rules;
    Cursor cursor = start;
    int total = 0;
    for (;;) {
        Batch batch;
        {
            std::scoped_lock serial(database.attributionMutex());
            // Rules changed since the walk began: the pages done so far followed the old ones,
            // so the walk starts over with the new set, which then decides every page.
            auto current = database.rules().current();
            if (current != rules) {
                rules = std::move(current);
                cursor = start;
            }
            batch = applyBatch(database, *rules, cursor, batchSize);
        }
        total += batch.changed;
        if (!batch.last || batch.count != batchSize) return total;
        cursor = *batch.last;
        if (afterBatch) afterBatch();
    }
}

}  // namespace kelto::RuleApplier
