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
#include "storage/write_pace.h"

// Re-attributes recorded activity to projects with compiled rules. Only `project_id` and
// `rule_id` are rewritten, outside the sync bookkeeping, and only where they change: a segment
// the rules cannot decide (a pattern ran out of time on it) keeps them while the rules could
// still give them (see RuleSet::projectAssignment); a walk or a re-attribution decides a segment
// by the rules and the segment alone (see RuleSet::Walker). The daily rollups of the
// days whose project changed are rebuilt in the same transaction, except by the walk
// (`reapply`), which rebuilds a day's shortly after it has passed it.
namespace kelto::RuleApplier {

// Position of the walk: the (started_at, id) key of the last row handled.
struct Cursor {
    double startedAt = 0;
    std::string id;
    bool operator==(const Cursor&) const = default;
    auto operator<=>(const Cursor&) const = default;
};

// One page of the walk.
struct Batch {
    // Segments whose project changed.
    int changed = 0;
    // Key of the last row fetched; none when nothing came back.
    std::optional<Cursor> last;
    int count = 0;
    bool operator==(const Batch&) const = default;
};

// A segment whose attribution differs from what the rules give, as it was read.
struct Change {
    Cursor key;
    std::string id;
    std::string updatedHLC;
    ProjectAssignment before;
    ProjectAssignment after;
    std::string day;
};

// A page read and matched, not yet written.
struct Page {
    std::vector<Change> changes;
    int count = 0;
    // Key of the last row read; none when nothing came back.
    std::optional<Cursor> last;
    // Rowids of the rows this version cannot read, where the reader asks for them.
    std::vector<std::int64_t> unreadable;
};

// Most segments one write transaction re-attributes: with the rollups of their days (a day and a
// half of a busy history) it holds the writer for 10 to 20 ms on a quiet machine. Fewer rows a
// write rebuild the same day's rollups once for each write: at 250, that made accepting a
// suggestion of 10 000 segments 2.5 times slower.
inline constexpr int kRowsPerWrite = 1000;

// The walks' writes are sized by time: on a busy machine a write of kRowsPerWrite segments held
// the writer for up to a second, and the recorder waited behind it.
inline constexpr WritePace kWritePace{
    .target = std::chrono::milliseconds(25), .fewest = 50, .most = kRowsPerWrite};

// Re-attributes the segments, as given, inside the caller's write transaction. Returns how
// many changed project (a change of rule alone does not count).
int update(const std::vector<ActivitySegment>& segments, const RuleSet& rules, db::Connection& db);

// The next `batchSize` live segments after `cursor`, in (started_at, id) order, read on a reader
// and matched with `rules` outside any transaction.
Page matchPage(AppDatabase& database, const RuleSet& rules, const Cursor& cursor, int batchSize);
// Writes the page's changes in transactions of at most kRowsPerWrite segments each. A segment
// saved, assigned or deleted since the page was read is left as that write made it. Returns how
// many segments changed project.
int writePage(AppDatabase& database, const Page& page);

// One page: the next `batchSize` live segments after `cursor`, in (started_at, id) order, read
// on a reader and matched with `rules` outside any transaction; then their changes are written
// in transactions of at most kRowsPerWrite segments each. A segment saved, assigned or deleted
// since the read is left as that write made it.
Batch applyBatch(AppDatabase& database, const RuleSet& rules, const Cursor& cursor, int batchSize);

// Walks all live activity (or that starting at or after `since`) page by page. Each write runs
// under the database's attribution mutex with the rules the page was matched with; when they
// changed since the walk began (a rule or project was saved or deleted meanwhile) the walk starts
// over with them, so the rules of the latest change decide and no page writes ids a deletion has
// removed. Returns the number of segment changes of project. Blocks until done: call it off the
// GUI thread. An error stops the walk; the pages before it stay committed. `afterBatch` runs
// between pages, outside the mutex.
//
// The walk ends early, between two steps, when the program leaves (AppDatabase::requestStop)
// or when a newer walk of the same database starts: that one also covers what this one had
// left. Its position is stored with each write, so a walk cut short by quitting or a crash is
// continued by `resume`.
//
// Its writes take kWritePace's time each and do not wait for the disk: a crash that undoes some
// of them undoes the stored position with them, and `resume` does them again. A day's totals are
// rebuilt a few days after the walk has passed the day, with the days passed since (the days
// waiting for it are stored with the position), and at its end.
int reapply(AppDatabase& database, std::optional<Date> since, int batchSize,
            const std::function<void()>& afterBatch = {}, const WritePace& pace = kWritePace);

// What a walk did.
struct Outcome {
    // Segments that changed project.
    int changed = 0;
    // The rules it could not decide on some segments, in evaluation order: those segments kept
    // what the rules could still give them.
    std::vector<RuleSet::Undecided> undecided;
    bool operator==(const Outcome&) const = default;
};
// As `reapply`, with the rules it could not decide.
Outcome reapplyTelling(AppDatabase& database, std::optional<Date> since, int batchSize,
                       const std::function<void()>& afterBatch = {},
                       const WritePace& pace = kWritePace);

// The page size the walks of the program use.
inline constexpr int kPageSize = 2000;

// What the rules make of a segment, in a pass over many: the walker's projectAssignment by
// default. Called outside any transaction of the database.
using Assign = std::function<ProjectAssignment(RuleSet::Walker&, const ActivitySegment&)>;
ProjectAssignment assignByRules(RuleSet::Walker& rules, const ActivitySegment& segment);

// The live segments that satisfy `condition` (SQL on "activity_segment", unaliased), bound to
// `arguments`.
struct Scope {
    std::string condition;
    db::Arguments arguments;
};

// Re-attributes the scope's segments with `rules`, in the walk's steps: a page at a time, in
// rowid order, read on a reader and matched outside any transaction, then written in
// transactions of kWritePace's time (flushed), each only where the row is still as it was
// read. A row this version cannot read is moved to no project with its day's totals. Ends at its
// next step once the database is asked to stop, leaving the rest to `resume`. The caller holds
// the attribution mutex, so the rules stay current. Returns how many segments changed project.
int reattribute(AppDatabase& database, const RuleSet& rules, const Scope& scope,
                const Assign& assign = assignByRules, int pageSize = kPageSize);

// Whether quitting or a crash left a walk unfinished, for `resume` to continue.
bool hasUnfinishedWalk(db::Connection& db);

// Continues the walk that quitting or a crash left unfinished, if there is one; returns its
// segment changes of project.
int resume(AppDatabase& database, int batchSize = kPageSize, const WritePace& pace = kWritePace);
// As `resume`, with the rules it could not decide.
Outcome resumeTelling(AppDatabase& database, int batchSize = kPageSize,
                      const WritePace& pace = kWritePace);

}  // namespace kelto::RuleApplier
