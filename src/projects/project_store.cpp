/*
 * The write side of projects, project rules and their conditions, and of manual changes to
 * recorded segments. Most public methods take the attribution mutex and make one
 * `database_.write`. Methods that change projects or rules then reload the rule cache, and some
 * then re-attribute the affected segments, either through `reassign` or with a full re-apply.
 * `assign` reads segments and matches them outside any write. It saves them in short writes and
 * re-matches any segment whose stored stamp moved in between. `placedPriority` and `hasRoom`
 * compute the priority that `moveRule` gives a rule.
 */
#include "projects/project_store.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>

#include "core/log.h"
#include "core/uuid_v7.h"
#include "projects/project_queries.h"
#include "projects/project_tree.h"
#include "projects/rule_applier.h"
#include "projects/row_tombstones.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

// The batch size passed to the full re-apply that `updateProject` runs after a change of rules.
constexpr int kBatchSize = 2000;
// Segments one write of a manual assignment saves: each save also logs the change, so half the
// walk's rows a write keeps it as short as one of the walk's.
constexpr std::size_t kSavesPerWrite = RuleApplier::kRowsPerWrite / 2;
// Long id lists are read in parts: SQLite builds differ in how many parameters they take.
constexpr std::size_t kIDsPerStatement = 500;

// The segments with these ids, whatever their deleted flag; each once.
std::vector<ActivitySegment> segmentsWithIDs(db::Connection& db,
                                             const std::vector<std::string>& ids) {
    // Duplicates are dropped before chunking, so each id takes one parameter slot and the
    // first-seen order is kept. For example, 1,200 ids with 700 distinct values take two
    // statements, of 500 and 200.
    std::set<std::string> seen;
    db::Arguments unique;
    for (const auto& id : ids) {
        if (seen.insert(id).second) unique.emplace_back(id);
    }
    std::vector<ActivitySegment> out;
    // Each part is a separate statement, and its rows are appended in part order.
    for (std::size_t start = 0; start < unique.size(); start += kIDsPerStatement) {
        std::size_t end = std::min(unique.size(), start + kIDsPerStatement);
        db::Arguments part(unique.begin() + static_cast<std::ptrdiff_t>(start),
                           unique.begin() + static_cast<std::ptrdiff_t>(end));
        auto rows = db::fetchAll<ActivitySegment>(
            db,
            "SELECT * FROM activity_segment WHERE id IN (" + db::placeholders(part.size()) + ")",
            part);
        std::move(rows.begin(), rows.end(), std::back_inserter(out));
    }
    return out;
}

// The sync stamp of the row whose id is stored as text and equals `segmentID`. It is none when no
// such row exists; `assign` compares it with the stamp it read.
std::optional<std::string> storedStamp(db::Connection& db, const std::string& segmentID) {
    return db::fetchOne<std::string>(
        db, "SELECT updated_hlc FROM activity_segment WHERE typeof(id) = 'text' AND id = ?",
        segmentID);
}

// The live rows of the rule whose id is this text, with its conditions, however they read.
void deleteRuleRows(const std::string& ruleID, const SyncWriter& writer) {
    // `liveRows` gives the rowids that match the filter, and `tombstoneRule` tombstones each rule
    // row together with its conditions.
    for (std::int64_t row : RowTombstones::liveRows(writer.db, "project_rule",
                                                    "typeof(id) = 'text' AND id = ?", {ruleID})) {
        RowTombstones::tombstoneRule(writer, row);
    }
}

// For example, after 2 and before 3 give 2.5, only after 5 gives 6, only before 1 gives 0, and
// with neither the rule keeps its priority.
double placedPriority(double current, std::optional<double> after, std::optional<double> before) {
    if (after && before) return (*after + *before) * 0.5;
    if (after) return *after + 1.0;
    if (before) return *before - 1.0;
    return current;
}

// A mean (or a step of 1) that lands on a neighbour has run out of precision.
bool hasRoom(double priority, std::optional<double> after, std::optional<double> before) {
    // Two adjacent doubles have no double strictly between them, so their mean rounds onto one of
    // them; this returns false in that case.
    return !(after && priority == *after) && !(before && priority == *before);
}

}  // namespace

// The new project's sort order is the largest live sibling order plus 1, or 1 when it has no
// siblings. For example, siblings at 1, 2 and 5 give 6.
Project ProjectStore::createProject(const std::string& name, const std::string& colorHex,
                                    const std::optional<std::string>& icon,
                                    const std::optional<std::string>& parentID) {
    std::scoped_lock serial(database_.attributionMutex());
    Project stored = database_.write([&](SyncWriter& writer) {
        // `IS ?` also matches a null parent, so root projects are compared with the other roots.
        auto largest = db::fetchOne<double>(
            writer.db, "SELECT MAX(sort_order) FROM project WHERE deleted = 0 AND parent_id IS ?",
            parentID);
        Date now = currentDate();
        Project project;
        project.id = KeltoID::make(now);
        project.parentID = parentID;
        project.name = name;
        project.colorHex = colorHex;
        project.icon = icon;
        project.sortOrder = largest ? *largest + 1 : 1;
        project.createdAt = now;
        return writer.save(project);
    });
    // The cache is reloaded only after the write has committed, so the new project is visible to
    // it.
    database_.reloadRules();
    return stored;
}

std::vector<RuleSet::Undecided> ProjectStore::updateProject(const Project& project) {
    std::unique_lock serial(database_.attributionMutex());
    auto old = database_.write([&](SyncWriter& writer) {
        auto stored =
            db::fetchOne<Project>(writer.db, "SELECT * FROM project WHERE id = ?", project.id);
        // The cycle check runs only when the parent changes. A project with no stored row counts
        // as a change.
        bool parentChanges = !stored || stored->parentID != project.parentID;
        if (parentChanges && project.parentID &&
            (*project.parentID == project.id ||
             ProjectTree::descendantIDs(project.id, ProjectQueries::liveProjects(writer.db))
                 .contains(*project.parentID))) {
            throw std::invalid_argument(
                "A project cannot be moved into itself or into one of its sub-projects.");
        }
        // Every field is saved as given, and the row read before the save is returned for the
        // `changesRules` test.
        writer.save(project);
        return stored;
    });
    database_.reloadRules();
    // Unlike the other methods, this one releases the mutex here, so the full re-apply below runs
    // without holding it.
    serial.unlock();
    // An edit that only renames or recolours returns an empty list and re-applies nothing.
    if (!changesRules(old, project)) return {};
    return RuleApplier::reapplyTelling(database_, std::nullopt, kBatchSize).undecided;
}

bool ProjectStore::changesRules(const std::optional<Project>& old, const Project& updated) {
    return !old || old->archived != updated.archived || old->parentID != updated.parentID;
}

ProjectStore::Deleted ProjectStore::deleteProject(const Project& project) {
    std::scoped_lock serial(database_.attributionMutex());
    struct Done {
        Deleted deleted;
        db::Arguments projectRows;
    };
    // `projectSubtree` gives the rowids of the project and its descendants. Only rows for which
    // `tombstone` returns true are counted and kept for the rule query.
    auto [deleted, rows] = database_.write([&](SyncWriter& writer) {
        Done done;
        for (std::int64_t row : RowTombstones::projectSubtree(writer.db, project.id)) {
            if (!RowTombstones::tombstone(writer, "project", row)) continue;
            ++done.deleted.projects;
            done.projectRows.emplace_back(row);
        }
        if (done.projectRows.empty()) return done;
        // The rules are matched through the tombstoned rows' rowids, so a rule points at its
        // project whatever the stored type of that project's id.
        for (std::int64_t rule : RowTombstones::liveRows(
                 writer.db, "project_rule",
                 "project_id IN (SELECT id FROM project WHERE rowid IN (" +
                     db::placeholders(done.projectRows.size()) + "))",
                 done.projectRows)) {
            auto removed = RowTombstones::tombstoneRule(writer, rule);
            done.deleted.rules += removed.rules;
            done.deleted.conditions += removed.conditions;
        }
        return done;
    });
    database_.reloadRules();
    // The ids as stored, blobs included, and the project's own.
    const std::string ids = "(SELECT id FROM project WHERE rowid IN (" +
                            db::placeholders(rows.size()) + ") UNION ALL SELECT ?)";
    db::Arguments arguments = rows;
    arguments.emplace_back(project.id);
    // The id subquery appears twice in the scope, each time with its own placeholders, so the
    // arguments are repeated. For example, 3 rows give 4 arguments, and the condition takes 8.
    db::Arguments twice = arguments;
    twice.insert(twice.end(), arguments.begin(), arguments.end());
    // The scope is re-attributed after the cache reload, so the deleted rules no longer match.
    reassign({"project_id IN " + ids + " OR manual_project_id IN " + ids, twice});
    return deleted;
}

ProjectRule ProjectStore::saveRule(const ProjectRule& rule,
                                   const std::vector<RuleCondition>& conditions) {
    std::scoped_lock serial(database_.attributionMutex());
    ProjectRule stored = database_.write([&](SyncWriter& writer) {
        ProjectRule saved = writer.save(rule);
        // Stored live conditions whose ids are absent from `conditions` are deleted; all the given
        // ones are then saved.
        std::set<std::string> kept;
        for (const auto& condition : conditions) kept.insert(condition.id);
        for (const auto& condition : db::fetchAll<RuleCondition>(
                 writer.db,
                 "SELECT * FROM project_rule_condition WHERE rule_id = ? AND deleted = 0",
                 saved.id)) {
            if (!kept.contains(condition.id)) writer.deleteRecord(condition);
        }
        for (RuleCondition condition : conditions) {
            // Each condition is tied to the rule's saved id, whatever `ruleID` it came with.
            condition.ruleID = saved.id;
            writer.save(std::move(condition));
        }
        return saved;
    });
    database_.reloadRules();
    return stored;
}

void ProjectStore::deleteRule(const ProjectRule& rule) {
    std::scoped_lock serial(database_.attributionMutex());
    database_.write([&](SyncWriter& writer) { deleteRuleRows(rule.id, writer); });
    database_.reloadRules();
    // Only the segments that this rule decided are re-matched.
    reassign({"rule_id = ?", {rule.id}});
}

void ProjectStore::setRuleEnabled(const ProjectRule& rule, bool enabled) {
    std::scoped_lock serial(database_.attributionMutex());
    ProjectRule changed = rule;
    changed.enabled = enabled;
    // Only the cache is reloaded here; existing attributions are not re-matched.
    database_.write([&](SyncWriter& writer) { writer.save(changed); });
    database_.reloadRules();
}

void ProjectStore::moveRule(const ProjectRule& rule, const std::optional<ProjectRule>& after,
                            const std::optional<ProjectRule>& before) {
    std::scoped_lock serial(database_.attributionMutex());
    auto priorityOf = [](const std::optional<ProjectRule>& r) {
        return r ? std::optional(r->priority) : std::nullopt;
    };
    database_.write([&](SyncWriter& writer) {
        std::optional<double> afterPriority = priorityOf(after);
        std::optional<double> beforePriority = priorityOf(before);
        double priority = placedPriority(rule.priority, afterPriority, beforePriority);
        // When there is no room, all other live rules are renumbered 1..n by priority, then
        // creation time, then id. The neighbours' priorities are taken from that numbering and the
        // new priority is recomputed. For example, neighbours renumbered 3 and 4 give 3.5.
        if (!hasRoom(priority, afterPriority, beforePriority)) {
            auto others = db::fetchAll<ProjectRule>(
                writer.db,
                "SELECT * FROM project_rule WHERE deleted = 0 AND id != ?\n"
                "ORDER BY priority, created_at, id",
                rule.id);
            for (std::size_t i = 0; i < others.size(); ++i) {
                ProjectRule& other = others[i];
                double renumbered = static_cast<double>(i + 1);
                if (after && other.id == after->id) afterPriority = renumbered;
                if (before && other.id == before->id) beforePriority = renumbered;
                // Rules whose priority already equals their new number are not saved again.
                if (other.priority != renumbered) {
                    other.priority = renumbered;
                    writer.save(other);
                }
            }
            priority = placedPriority(rule.priority, afterPriority, beforePriority);
        }
        ProjectRule moved = rule;
        moved.priority = priority;
        writer.save(moved);
    });
    database_.reloadRules();
}

// Ancestor rule at index 0 with priority 1 gives 0. The first ancestor rule at priority 2, after a
// rule at 1, gives 1.5. With no ancestor rules among 1, 2 and 3 the result is 4, and with no rules
// at all it is 1.
double ProjectStore::priorityForNewRule(const std::string& projectID) const {
    return database_.pool().read([&](db::Connection& db) {
        auto ancestors = ProjectTree::ancestorIDs(projectID, ProjectQueries::liveProjects(db));
        auto rules = db::fetchAll<ProjectRule>(
            db, "SELECT * FROM project_rule WHERE deleted = 0 ORDER BY priority");
        if (rules.empty()) return 1.0;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (!ancestors.contains(rules[i].projectID)) continue;
            if (i == 0) return rules[i].priority - 1.0;
            return (rules[i - 1].priority + rules[i].priority) * 0.5;
        }
        return rules.back().priority + 1.0;
    });
}

void ProjectStore::assign(const std::vector<std::string>& segmentIDs,
                          const std::optional<std::string>& projectID) {
    if (segmentIDs.empty()) return;
    // The rules stay those the segments were matched with.
    std::scoped_lock serial(database_.attributionMutex());
    // One snapshot of the rules and one walker serve every pass, and matching happens outside the
    // writes.
    const auto rules = database_.rules().current();
    RuleSet::Walker walker(*rules);
    const auto quit = database_.stopToken();
    std::vector<std::string> pending = segmentIDs;
    // Each pass re-reads the ids left in `pending` by the previous pass; an empty `pending` ends
    // the loop.
    while (!pending.empty() && !quit.stop_requested()) {
        auto segments = database_.pool().read(
            [&](db::Connection& db) { return segmentsWithIDs(db, pending); });
        pending.clear();
        for (ActivitySegment& segment : segments) {
            if (quit.stop_requested()) return;
            // The manual project is set before `assign_` runs, so the matching sees it.
            segment.manualProjectID = projectID;
            auto assignment = assign_(walker, segment);
            segment.projectID = std::move(assignment.projectID);
            segment.ruleID = std::move(assignment.ruleID);
        }
        // `done` advances inside the write lambda, so each write saves at most `kSavesPerWrite`
        // segments.
        for (std::size_t done = 0; done < segments.size() && !quit.stop_requested();) {
            const std::size_t end = std::min(segments.size(), done + kSavesPerWrite);
            database_.write([&](SyncWriter& writer) {
                std::set<std::string> days;
                for (; done < end; ++done) {
                    ActivitySegment& segment = segments[done];
                    // Saved since it was read (the recorder moves its end on): matched again.
                    if (storedStamp(writer.db, segment.id) != segment.updatedHLC) {
                        pending.push_back(segment.id);
                        continue;
                    }
                    // The manual change gets its stamp from this write's clock.
                    segment.manualHLC = writer.clock.now().description();
                    days.insert(segment.dayKey());
                    writer.save(std::move(segment));
                }
                // The rollups of the days of the saved segments are rebuilt in the same write.
                Rollups::rebuild(days, writer.db);
            });
        }
    }
}

void ProjectStore::deleteSegments(const std::vector<std::int64_t>& rows) {
    // Rows are deduplicated and sorted; an empty input writes nothing.
    const std::set<std::int64_t> unique(rows.begin(), rows.end());
    if (unique.empty()) return;
    const std::vector<std::int64_t> ordered(unique.begin(), unique.end());
    const std::string day(Rollups::dayExpression);
    database_.write([&](SyncWriter& writer) {
        std::set<std::string> days;
        for (std::size_t start = 0; start < ordered.size(); start += kIDsPerStatement) {
            const std::size_t end = std::min(ordered.size(), start + kIDsPerStatement);
            const db::Arguments part(ordered.begin() + static_cast<std::ptrdiff_t>(start),
                                     ordered.begin() + static_cast<std::ptrdiff_t>(end));
            const std::string live =
                "rowid IN (" + db::placeholders(part.size()) + ") AND deleted = 0";
            // Days are collected from live rows before their context is erased, and rows with no
            // day are left out, so the rollups rebuilt are those that held their time.
            for (auto& d : db::fetchAll<std::string>(
                     writer.db,
                     "SELECT DISTINCT " + day + " FROM activity_segment WHERE " + live + " AND " +
                         day + " IS NOT NULL",
                     part)) {
                days.insert(std::move(d));
            }
            // What a tombstone keeps: when and in which app, not what was looked at.
            db::execute(writer.db,
                        "UPDATE activity_segment SET context_type = NULL, context_value = NULL, "
                        "context_domain = NULL, context_root = NULL, window_title = NULL WHERE " +
                            live,
                        part);
        }
        // Every row is tombstoned after all the parts, in the same write as the erasure and the
        // rollup rebuild.
        for (std::int64_t row : ordered) {
            RowTombstones::tombstone(writer, ActivitySegment::syncTableName, row);
        }
        Rollups::rebuild(days, writer.db);
    });
}

void ProjectStore::reassign(const RuleApplier::Scope& scope) {
    // The scope is matched with the cache's current rules and the store's `assign_`.
    RuleApplier::reattribute(database_, *database_.rules().current(), scope, assign_);
}

}  // namespace kelto
