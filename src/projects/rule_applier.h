#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "core/date.h"
#include "core/rule_set.h"
#include "db/query.h"
#include "storage/app_database.h"

// Re-attributes recorded activity to projects with compiled rules. Only `project_id` and
// `rule_id` are rewritten, outside the sync bookkeeping, and only where they change; the daily
// rollups of the days whose project changed are rebuilt in the same transaction.
namespace kelto::RuleApplier {

// Position of the walk: the (started_at, id) key of the last row handled.
struct Cursor {
    double startedAt = 0;
    std::string id;
    bool operator==(const Cursor&) const = default;
};

// One transaction of the walk.
struct Batch {
    // Segments whose project changed.
    int changed = 0;
    // Key of the last row fetched; none when nothing came back.
    std::optional<Cursor> last;
    int count = 0;
    bool operator==(const Batch&) const = default;
};

// Re-attributes the segments, as given, inside the caller's write transaction. Returns how
// many changed project (a change of rule alone does not count).
int update(const std::vector<ActivitySegment>& segments, const RuleSet& rules, db::Connection& db);

// One write transaction: the next `batchSize` live segments after `cursor`, in (started_at, id)
// order, re-attributed with `rules`.
Batch applyBatch(AppDatabase& database, const RuleSet& rules, const Cursor& cursor, int batchSize);

// Walks all live activity (or that starting at or after `since`) in batches, each its own
// transaction so that other writes run in between. A batch runs under the database's
// attribution mutex with the rules current then; when they changed since the walk began (a rule
// or project was saved or deleted meanwhile) the walk starts over with them, so the rules of the
// latest change decide and no batch writes ids a deletion has removed. Returns the number of
// segment changes of project. Blocks until done: call it off the GUI thread. An error stops the
// walk; the batches before it stay committed. `afterBatch` runs between batches, outside the
// mutex.
int reapply(AppDatabase& database, std::optional<Date> since, int batchSize,
            const std::function<void()>& afterBatch = {});

}  // namespace kelto::RuleApplier
