#include "projects/rule_applier.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

#include "storage/background_writes.h"
#include "storage/local_settings.h"
#include "storage/rollups.h"
#include "storage/undecidable_titles.h"
#include "storage/undecodable_rows.h"

namespace kelto::RuleApplier {
namespace {

const std::string kNextRows =
    "SELECT * FROM activity_segment\n"
    "WHERE deleted = 0 AND (started_at > :at OR (started_at = :at AND id > :id))\n"
    // A start that is no number sorts after every number, so no cursor could pass it.
    "AND typeof(started_at) IN ('integer', 'real')\n"
    "ORDER BY started_at, id\n"
    "LIMIT :limit";
// Only a row as it was read: anything that saved, assigned or deleted it since has attributed
// it with the rules of its own time.
const std::string kUpdateUnchanged =
    "UPDATE activity_segment SET project_id = ?, rule_id = ?\n"
    "WHERE id = ? AND deleted = 0 AND updated_hlc = ? AND project_id IS ? AND rule_id IS ?";
// Where an unfinished walk stands: its start and its position, four texts.
const std::string kWalkKey = "projects.ruleWalk";
// The days whose totals the walk has yet to rebuild.
const std::string kWalkDaysKey = "projects.ruleWalkDays";

using Stopped = std::function<bool()>;

UndecodableRows& undecodable() {
    static UndecodableRows rows;
    return rows;
}

Cursor keyOf(const ActivitySegment& segment) {
    return {secondsSince1970(segment.startedAt), segment.id};
}

// Matches the rows read, outside any transaction, into the page's changes. Stopped midway, the
// page is cut where it stopped.
void matchRows(const std::vector<ActivitySegment>& rows, RuleSet::Walker& rules,
               const Assign& assign, const Stopped& stopped, Page& page) {
    for (const ActivitySegment& row : rows) {
        if (stopped && stopped()) break;
        ProjectAssignment before{row.projectID, row.ruleID};
        auto after = assign(rules, row);
        if (after == before) continue;
        page.changes.push_back(
            {keyOf(row), row.id, row.updatedHLC, std::move(before), std::move(after), row.dayKey()});
    }
}

// Reads on a reader and matches outside any transaction, so slow rules hold nothing. Stopped
// midway, the page is cut where it stopped.
Page readPage(AppDatabase& database, RuleSet::Walker& rules, const Cursor& cursor, int batchSize,
              const Stopped& stopped) {
    Page page;
    // A row this version cannot read is left as it is, and the walk goes on past it.
    auto rows = database.pool().read([&](db::Connection& db) {
        return undecodable().fetchWhereTelling<ActivitySegment>(
            db,
            [&](const SQLite::Statement& row) {
                ++page.count;
                page.last = Cursor{row.getColumn("started_at").getDouble(), db::columnText(row, "id")};
            },
            kNextRows,
            db::NamedArguments{{"at", db::argument(cursor.startedAt)},
                               {"id", db::argument(cursor.id)},
                               {"limit", db::argument(batchSize)}});
    });
    page.count += static_cast<int>(rows.size());
    if (!rows.empty() && (!page.last || *page.last < keyOf(rows.back()))) page.last = keyOf(rows.back());
    matchRows(rows, rules, assignByRules, stopped, page);
    return page;
}

// The page of the scope's rows after `after` (a rowid) on a reader, matched outside any
// transaction; the rowid of its last row, read or not.
std::int64_t readScopePage(AppDatabase& database, RuleSet::Walker& rules, const Assign& assign,
                           const Scope& scope, std::int64_t after, int pageSize, Page& page) {
    const std::string sql = "SELECT rowid AS walk_rowid, * FROM activity_segment\n"
                            "WHERE rowid > ? AND deleted = 0 AND (" + scope.condition + ")\n"
                            "ORDER BY rowid LIMIT ?";
    auto rows = database.pool().read([&](db::Connection& db) {
        auto st = db::prepare(db, sql, after, scope.arguments, pageSize);
        const auto indexes = db::columnIndexes(st, coding::columns<ActivitySegment>());
        std::vector<ActivitySegment> out;
        while (st.executeStep()) {
            ++page.count;
            after = st.getColumn(0).getInt64();
            try {
                out.push_back(db::decodeRow<ActivitySegment>(st, indexes));
            } catch (const coding::DecodingError& error) {
                db::noteUnreadableRow(ActivitySegment::syncTableName, st, error.what());
                page.unreadable.push_back(after);
            }
        }
        return out;
    });
    const auto quit = database.stopToken();
    matchRows(rows, rules, assign, [&] { return quit.stop_requested(); }, page);
    return after;
}

// Inside the caller's write: moves the live rows to no project and rebuilds their days.
void moveToNoProject(std::span<const std::int64_t> rowids, db::Connection& db) {
    const db::Arguments ids(rowids.begin(), rowids.end());
    const std::string rows = "rowid IN (" + db::placeholders(ids.size()) + ") AND deleted = 0 AND "
                             "(project_id IS NOT NULL OR rule_id IS NOT NULL)";
    auto days = db::fetchAll<std::string>(
        db,
        "SELECT DISTINCT " + std::string(Rollups::dayExpression) +
            " FROM activity_segment WHERE " + rows + " AND " +
            std::string(Rollups::dayExpression) + " IS NOT NULL",
        ids);
    db::execute(db, "UPDATE activity_segment SET project_id = NULL, rule_id = NULL WHERE " + rows,
                ids);
    Rollups::rebuild(std::set<std::string>(days.begin(), days.end()), db);
}

// Inside the caller's write transaction; returns how many segments changed project and adds
// their days to `days`.
int writeChanges(std::span<const Change> changes, db::Connection& db, std::set<std::string>& days) {
    if (changes.empty()) return 0;
    SQLite::Statement statement(db, kUpdateUnchanged);
    int changed = 0;
    for (const Change& change : changes) {
        statement.reset();
        db::bindValue(statement, 1, db::argument(change.after.projectID));
        db::bindValue(statement, 2, db::argument(change.after.ruleID));
        db::bindValue(statement, 3, db::argument(change.id));
        db::bindValue(statement, 4, db::argument(change.updatedHLC));
        db::bindValue(statement, 5, db::argument(change.before.projectID));
        db::bindValue(statement, 6, db::argument(change.before.ruleID));
        if (statement.exec() == 0) continue;
        if (change.after.projectID != change.before.projectID) {
            ++changed;
            days.insert(change.day);
        }
    }
    return changed;
}

// The same with the totals of their days, in the same write.
int writeChanges(std::span<const Change> changes, db::Connection& db) {
    std::set<std::string> days;
    const int changed = writeChanges(changes, db, days);
    Rollups::rebuild(days, db);
    return changed;
}

std::span<const Change> chunkAt(const std::vector<Change>& changes, std::size_t done,
                                int rows = kRowsPerWrite) {
    const std::size_t size = std::min<std::size_t>(std::max(rows, 1), changes.size() - done);
    return std::span<const Change>(changes).subspan(done, size);
}

// The first write's rows, before any was timed.
constexpr int kFirstWriteRows = 250;
// Pages the walk writes to the log before a checkpoint beside the writer copies it. The first
// write after a checkpoint starts the log over, and SQLite flushes the log's new header inside
// that write: on a busy disk that flush held the writer for up to 0.7 s, so the walk starts the
// log over half as often as other long jobs. The pages are counted at the next write's start, and
// a write of the walk logs about 200: the log stays below what makes a commit copy it (1 000).
constexpr int kCheckpointPages = 500;

// --- the stored position ------------------------------------------------------------------

std::string number(double value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Position {
    // Where the walk starts over when the rules change.
    Cursor start;
    // Everything before it follows the rules.
    Cursor cursor;
};

void storePosition(const std::optional<Position>& position, db::Connection& db) {
    if (!position) return LocalSettings::set(std::optional<std::vector<std::string>>(), kWalkKey, db);
    LocalSettings::set(std::vector<std::string>{number(position->start.startedAt), position->start.id,
                                                number(position->cursor.startedAt),
                                                position->cursor.id},
                       kWalkKey, db);
}

// None when no walk was left unfinished, or its record is unreadable (then it is dropped).
std::optional<Position> storedPosition(db::Connection& db) {
    auto texts = LocalSettings::value<std::vector<std::string>>(kWalkKey, db);
    if (!texts || texts->size() != 4) return std::nullopt;
    auto start = parseNumber((*texts)[0]);
    auto at = parseNumber((*texts)[2]);
    if (!start || !at) return std::nullopt;
    return Position{{*start, (*texts)[1]}, {*at, (*texts)[3]}};
}

// Days whose segments a walk changed, their totals not yet rebuilt. The walk rebuilds a day's
// totals once it has passed the day, rather than in every write that touched it, so readers see
// a day's old totals only for the few writes the walk spends on it and the next days. The days
// are stored with the walk's position: a crash between the two leaves them to the walk that
// resumes.
class PendingTotals {
public:
    // How long, in starts, the walk goes on past a day before rebuilding it with the days passed
    // since: the rows of a day's rebuild are those of the day and of 14 hours on each side, so
    // consecutive days rebuilt together read the rows between them once.
    static constexpr double kGroupSeconds = 3 * 86400;

    void add(const std::set<std::string>& days) {
        for (const auto& day : days) {
            // A key that is no date waits for nothing.
            days_.try_emplace(day, Rollups::endOfStarts(day).value_or(
                                       -std::numeric_limits<double>::infinity()));
        }
    }
    // Adds those a walk cut short left.
    void load(db::Connection& db) {
        auto stored = LocalSettings::value<std::vector<std::string>>(kWalkDaysKey, db);
        if (stored) add(std::set<std::string>(stored->begin(), stored->end()));
    }
    // Whether the walk, at a start of `before`, went on long enough past a day to rebuild it.
    bool due(double before) const {
        return std::ranges::any_of(
            days_, [&](const auto& entry) { return entry.second + kGroupSeconds <= before; });
    }
    // In the caller's write: rebuilds the totals of the days passed before a start of `before`
    // (all: none) and stores those left.
    void rebuild(std::optional<double> before, db::Connection& db) {
        std::set<std::string> passed;
        for (const auto& [day, end] : days_) {
            if (!before || end <= *before) passed.insert(day);
        }
        Rollups::rebuild(passed, db);
        std::erase_if(days_, [&](const auto& entry) { return passed.contains(entry.first); });
        store(db);
    }
    // In the caller's write.
    void store(db::Connection& db) {
        std::vector<std::string> days;
        for (const auto& entry : days_) days.push_back(entry.first);
        if (stored_ == days) return;
        LocalSettings::set(days.empty() ? std::nullopt : std::optional(days), kWalkDaysKey, db);
        stored_ = std::move(days);
    }

private:
    std::map<std::string, double> days_;
    // What is stored, where this walk stored it.
    std::optional<std::vector<std::string>> stored_;
};

// --- the running walks --------------------------------------------------------------------

// The walk under way on a database. Its fields change under the database's attribution mutex.
struct Running {
    std::stop_source replaced;
    Position position;
    // The rules that everything before `position.cursor` follows.
    std::shared_ptr<const RuleSet> rules;
};

std::mutex registryMutex;
std::map<const AppDatabase*, std::shared_ptr<Running>> registry;

// Under the attribution mutex: makes `self` the database's walk, stopping the one before it,
// whose unfinished part `self` takes on. Returns where `self` starts.
Position takeOver(AppDatabase& database, const std::shared_ptr<Running>& self, Position mine) {
    std::shared_ptr<Running> older;
    {
        std::scoped_lock lock(registryMutex);
        older = std::exchange(registry[&database], self);
    }
    if (older) {
        older->replaced.request_stop();
        // Done with rules that are no longer current, its pages count for nothing.
        const Cursor pending = older->rules == database.rules().current()
                                   ? older->position.cursor
                                   : older->position.start;
        mine.start = std::min(mine.start, older->position.start);
        mine.cursor = std::min(mine.cursor, pending);
    }
    self->position = mine;
    return mine;
}

void leave(AppDatabase& database, const std::shared_ptr<Running>& self) {
    std::scoped_lock lock(registryMutex);
    auto it = registry.find(&database);
    if (it != registry.end() && it->second == self) registry.erase(it);
}

class Walk {
public:
    Walk(AppDatabase& database, int batchSize, const std::function<void()>& afterBatch,
         const WritePace& pace)
        : database_(database),
          batchSize_(batchSize),
          afterBatch_(afterBatch),
          self_(std::make_shared<Running>()),
          quit_(database.stopToken()),
          replaced_(self_->replaced.get_token()),
          writes_(database.writer(), quit_, kCheckpointPages),
          paced_(pace, kFirstWriteRows) {}
    ~Walk() { leave(database_, self_); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    Outcome run(Position position) {
        {
            std::scoped_lock serial(database_.attributionMutex());
            position = takeOver(database_, self_, position);
            // Stored before the first step, so that a crash at any point leaves it to resume.
            pending_ = database_.writer().write([&](db::Connection& db) {
                PendingTotals pending;
                // Those of a walk cut short, or of the one this one took over from, which may
                // start before them: at once.
                pending.load(db);
                pending.rebuild(std::nullopt, db);
                storePosition(position, db);
                return pending;
            });
        }
        Cursor cursor = position.cursor;
        std::shared_ptr<const RuleSet> rules;
        // Over the pages matched with `rules`: what it learns of slow patterns holds for them.
        std::optional<RuleSet::Walker> walker;
        int total = 0;
        while (!stopped()) {
            auto current = database_.rules().current();
            if (rules && current != rules) {
                // The pages done so far followed the old rules: start over with the new set,
                // which then decides every page.
                cursor = position.start;
                // The days owed are no longer ahead of the walk: their totals are rebuilt now.
                if (!commit({}, Position{position.start, cursor}, current, nullptr, true)) continue;
            }
            if (current != rules) {
                // Before the rules it searches with may go.
                walker.reset();
                rules = std::move(current);
                walker.emplace(*rules);
                walker->rememberUndecidable(database_.pool().read(UndecidableTitles::read));
            }
            auto page =
                readPage(database_, *walker, cursor, batchSize_, [this] { return stopped(); });
            std::ranges::move(walker->takeUndecidable(), std::back_inserter(undecidable_));
            if (stopped()) break;
            const bool last = !page.last || page.count != batchSize_;
            bool written = true;
            std::size_t done = 0;
            do {
                auto chunk = chunkAt(page.changes, done, paced_.amount());
                done += chunk.size();
                const bool pageDone = done == page.changes.size();
                // A page with nothing to write still rebuilds the days it took the walk past,
                // and keeps the titles it could not decide with its position.
                if (chunk.empty() && !last && !pending_.due(page.last->startedAt) &&
                    undecidable_.empty()) {
                    break;
                }
                // The last write of the walk clears its position.
                std::optional<Position> next;
                if (!(pageDone && last)) {
                    next = Position{position.start, pageDone ? *page.last : chunk.back().key};
                }
                written = commit(chunk, next, rules, &total);
            } while (written && done < page.changes.size());
            if (!written) continue;
            if (last) return {total, walker->undecided()};
            cursor = *page.last;
            {
                std::scoped_lock serial(database_.attributionMutex());
                if (database_.rules().current() == rules) {
                    self_->position.cursor = cursor;
                    self_->rules = rules;
                }
            }
            if (afterBatch_) afterBatch_();
        }
        return {total, walker ? walker->undecided() : std::vector<RuleSet::Undecided>{}};
    }

private:
    bool stopped() const { return quit_.stop_requested() || replaced_.stop_requested(); }

    // One short write under the attribution mutex: the changes and the walk's new position
    // (none: the walk is done). Nothing when the walk was stopped or the rules are no longer
    // those the changes were matched with; false then.
    // `allOwed` also rebuilds the totals of the days owed that the walk has not passed.
    bool commit(std::span<const Change> changes, const std::optional<Position>& position,
                const std::shared_ptr<const RuleSet>& rules, int* total = nullptr,
                bool allOwed = false) {
        std::scoped_lock serial(database_.attributionMutex());
        if (stopped() || database_.rules().current() != rules) return false;
        PendingTotals pending = pending_;
        const int changed = paced_([&](const auto& started) {
            return writes_.write([&](db::Connection& db) {
                started();
                std::set<std::string> days;
                const int n = writeChanges(changes, db, days);
                pending.add(days);
                pending.store(db);
                storePosition(position, db);
                // What it could not decide is kept with its position, and goes with it.
                if (position) {
                    UndecidableTitles::add(undecidable_, db);
                } else {
                    UndecidableTitles::clear(db);
                }
                return n;
            });
        });
        pending_ = std::move(pending);
        undecidable_.clear();
        // In a write of its own, so that the paced writes' time is their rows'. The walk's last
        // write leaves no day behind.
        const auto at = position && !allOwed ? std::optional(position->cursor.startedAt)
                                             : std::nullopt;
        if (!at || pending_.due(*at)) {
            pending = pending_;
            writes_.write([&](db::Connection& db) { pending.rebuild(at, db); });
            pending_ = std::move(pending);
        }
        writes_.checkpointWhenDue();
        if (total) *total += changed;
        if (position) {
            self_->position = *position;
            self_->rules = rules;
        }
        return true;
    }

    AppDatabase& database_;
    const int batchSize_;
    const std::function<void()> afterBatch_;
    std::shared_ptr<Running> self_;
    std::stop_token quit_;
    std::stop_token replaced_;
    // What a crash undoes of them it undoes with the stored position, which goes back with it.
    BackgroundWrites writes_;
    PacedWrites paced_;
    // Only what has committed.
    PendingTotals pending_;
    // Texts the walker found undecidable that no write has stored yet.
    std::vector<RuleSet::UndecidableText> undecidable_;
};

}  // namespace

ProjectAssignment assignByRules(RuleSet::Walker& rules, const ActivitySegment& segment) {
    return rules.projectAssignment(segment);
}

int reattribute(AppDatabase& database, const RuleSet& rules, const Scope& scope,
                const Assign& assign, int pageSize) {
    // Rows addressed by rowid in one statement: SQLite builds differ in how many parameters
    // they take.
    constexpr std::size_t kRowidsPerWrite = 500;
    const auto quit = database.stopToken();
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    int changed = 0;
    bool finished = false;
    PacedWrites paced(kWritePace, kFirstWriteRows);
    RuleSet::Walker walker(rules);
    while (!finished && !quit.stop_requested()) {
        Page page;
        after = readScopePage(database, walker, assign, scope, after, pageSize, page);
        const bool more = page.count == pageSize;
        for (std::size_t done = 0; done < page.changes.size() && !quit.stop_requested();) {
            auto chunk = chunkAt(page.changes, done, paced.amount());
            done += chunk.size();
            changed += paced([&](const auto& started) {
                return database.writer().write([&](db::Connection& db) {
                    started();
                    return writeChanges(chunk, db);
                });
            });
        }
        const std::span<const std::int64_t> unreadable(page.unreadable);
        for (std::size_t done = 0; done < unreadable.size() && !quit.stop_requested();) {
            auto chunk = unreadable.subspan(done, std::min(kRowidsPerWrite, unreadable.size() - done));
            done += chunk.size();
            database.writer().write([&](db::Connection& db) { moveToNoProject(chunk, db); });
        }
        finished = !more && !quit.stop_requested();
    }
    if (!finished) {
        // Cut short by quitting: the walk that resumes at the next start takes it over, over all
        // activity, as the scope is not kept.
        const Cursor first{std::numeric_limits<double>::lowest(), ""};
        database.writer().write(
            [&](db::Connection& db) { storePosition(Position{first, first}, db); });
    }
    return changed;
}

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

Page matchPage(AppDatabase& database, const RuleSet& rules, const Cursor& cursor, int batchSize) {
    RuleSet::Walker walker(rules);
    return readPage(database, walker, cursor, batchSize, {});
}

int writePage(AppDatabase& database, const Page& page) {
    int changed = 0;
    for (std::size_t done = 0; done < page.changes.size();) {
        auto chunk = chunkAt(page.changes, done);
        done += chunk.size();
        changed += database.writer().write(
            [&](db::Connection& db) { return writeChanges(chunk, db); });
    }
    return changed;
}

Batch applyBatch(AppDatabase& database, const RuleSet& rules, const Cursor& cursor, int batchSize) {
    auto page = matchPage(database, rules, cursor, batchSize);
    return {.changed = writePage(database, page), .last = page.last, .count = page.count};
}

int reapply(AppDatabase& database, std::optional<Date> since, int batchSize,
            const std::function<void()>& afterBatch, const WritePace& pace) {
    return reapplyTelling(database, since, batchSize, afterBatch, pace).changed;
}

Outcome reapplyTelling(AppDatabase& database, std::optional<Date> since, int batchSize,
                       const std::function<void()>& afterBatch, const WritePace& pace) {
    const Cursor start{since ? secondsSince1970(*since) : std::numeric_limits<double>::lowest(), ""};
    return Walk(database, batchSize, afterBatch, pace).run({start, start});
}

bool hasUnfinishedWalk(db::Connection& db) {
    return LocalSettings::value<std::vector<std::string>>(kWalkKey, db).has_value();
}

int resume(AppDatabase& database, int batchSize, const WritePace& pace) {
    return resumeTelling(database, batchSize, pace).changed;
}

Outcome resumeTelling(AppDatabase& database, int batchSize, const WritePace& pace) {
    auto [position, daysLeft] = database.pool().read([](db::Connection& db) {
        return std::pair(storedPosition(db), LocalSettings::value<std::vector<std::string>>(
                                                 kWalkDaysKey, db).has_value());
    });
    if (!position) {
        // Days left behind by a walk whose position was unreadable.
        if (daysLeft) database.writer().write([](db::Connection& db) {
            PendingTotals pending;
            pending.load(db);
            pending.rebuild(std::nullopt, db);
        });
        return {};
    }
    return Walk(database, batchSize, {}, pace).run(*position);
}

}  // namespace kelto::RuleApplier
