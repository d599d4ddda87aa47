#include "projects/project_store.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>

#include "core/log.h"
#include "core/uuid_v7.h"
#include "projects/project_queries.h"
#include "projects/project_tree.h"
#include "projects/rule_applier.h"
#include "storage/rollups.h"
#include "storage/undecodable_rows.h"

namespace kelto {
namespace {

constexpr int kBatchSize = 2000;
// Segments re-attributed per transaction after a delete: a short write each.
constexpr int kReassignBatch = 500;
// Long id lists are read in parts: SQLite builds differ in how many parameters they take.
constexpr std::size_t kIDsPerStatement = 500;

// The segments with these ids, whatever their deleted flag; each once.
std::vector<ActivitySegment> segmentsWithIDs(db::Connection& db,
                                             const std::vector<std::string>& ids) {
    std::set<std::string> seen;
    db::Arguments unique;
    for (const auto& id : ids) {
        if (seen.insert(id).second) unique.emplace_back(id);
    }
    std::vector<ActivitySegment> out;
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

// Rules and conditions another version wrote (an operator this one does not know, say) are
// left as stored, logged once: one of them must not stop a delete or a save.
UndecodableRows& undecodable() {
    static UndecodableRows rows;
    return rows;
}

// Conditions always go before their rule.
void deleteRuleAndConditions(const ProjectRule& rule, const SyncWriter& writer) {
    for (const auto& condition : undecodable().fetchWhere<RuleCondition>(
             writer.db, "SELECT * FROM project_rule_condition WHERE rule_id = ? AND deleted = 0",
             rule.id)) {
        writer.deleteRecord(condition);
    }
    writer.deleteRecord(rule);
}

double placedPriority(double current, std::optional<double> after, std::optional<double> before) {
    if (after && before) return (*after + *before) * 0.5;
    if (after) return *after + 1.0;
    if (before) return *before - 1.0;
    return current;
}

// A mean (or a step of 1) that lands on a neighbour has run out of precision.
bool hasRoom(double priority, std::optional<double> after, std::optional<double> before) {
    return !(after && priority == *after) && !(before && priority == *before);
}

}  // namespace

Project ProjectStore::createProject(const std::string& name, const std::string& colorHex,
                                    const std::optional<std::string>& icon,
                                    const std::optional<std::string>& parentID) {
    std::scoped_lock serial(database_.attributionMutex());
    Project stored = database_.write([&](SyncWriter& writer) {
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
    database_.reloadRules();
    return stored;
}

void ProjectStore::updateProject(const Project& project) {
    std::unique_lock serial(database_.attributionMutex());
    auto old = database_.write([&](SyncWriter& writer) {
        auto stored =
            db::fetchOne<Project>(writer.db, "SELECT * FROM project WHERE id = ?", project.id);
        bool parentChanges = !stored || stored->parentID != project.parentID;
        if (parentChanges && project.parentID &&
            (*project.parentID == project.id ||
             ProjectTree::descendantIDs(project.id, ProjectQueries::liveProjects(writer.db))
                 .contains(*project.parentID))) {
            throw std::invalid_argument(
                "A project cannot be moved into itself or into one of its sub-projects.");
        }
        writer.save(project);
        return stored;
    });
    database_.reloadRules();
    serial.unlock();
    if (changesRules(old, project)) RuleApplier::reapply(database_, std::nullopt, kBatchSize);
}

bool ProjectStore::changesRules(const std::optional<Project>& old, const Project& updated) {
    return !old || old->archived != updated.archived || old->parentID != updated.parentID;
}

void ProjectStore::deleteProject(const Project& project) {
    std::scoped_lock serial(database_.attributionMutex());
    auto ids = database_.write([&](SyncWriter& writer) {
        auto live = ProjectQueries::liveProjects(writer.db);
        auto ids = ProjectTree::descendantIDs(project.id, live);
        ids.insert(project.id);
        for (const Project& p : live) {
            if (ids.contains(p.id)) writer.deleteRecord(p);
        }
        db::Arguments idList(ids.begin(), ids.end());
        for (const auto& rule : undecodable().fetchWhere<ProjectRule>(
                 writer.db,
                 "SELECT * FROM project_rule WHERE deleted = 0 AND project_id IN (" +
                     db::placeholders(idList.size()) + ")",
                 idList)) {
            deleteRuleAndConditions(rule, writer);
        }
        return ids;
    });
    database_.reloadRules();
    db::Arguments idList(ids.begin(), ids.end());
    std::string marks = db::placeholders(idList.size());
    db::Arguments twice = idList;
    twice.insert(twice.end(), idList.begin(), idList.end());
    reassign("project_id IN (" + marks + ") OR manual_project_id IN (" + marks + ")", twice);
}

ProjectRule ProjectStore::saveRule(const ProjectRule& rule,
                                   const std::vector<RuleCondition>& conditions) {
    std::scoped_lock serial(database_.attributionMutex());
    ProjectRule stored = database_.write([&](SyncWriter& writer) {
        ProjectRule saved = writer.save(rule);
        std::set<std::string> kept;
        for (const auto& condition : conditions) kept.insert(condition.id);
        for (const auto& condition : undecodable().fetchWhere<RuleCondition>(
                 writer.db,
                 "SELECT * FROM project_rule_condition WHERE rule_id = ? AND deleted = 0",
                 saved.id)) {
            if (!kept.contains(condition.id)) writer.deleteRecord(condition);
        }
        for (RuleCondition condition : conditions) {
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
    database_.write([&](SyncWriter& writer) { deleteRuleAndConditions(rule, writer); });
    database_.reloadRules();
    reassign("rule_id = ?", {rule.id});
}

void ProjectStore::setRuleEnabled(const ProjectRule& rule, bool enabled) {
    std::scoped_lock serial(database_.attributionMutex());
    ProjectRule changed = rule;
    changed.enabled = enabled;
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
        if (!hasRoom(priority, afterPriority, beforePriority)) {
            auto others = undecodable().fetchWhere<ProjectRule>(
                writer.db,
                "SELECT * FROM project_rule WHERE deleted = 0 AND id != ?\n"
                "ORDER BY priority, created_at, id",
                rule.id);
            for (std::size_t i = 0; i < others.size(); ++i) {
                ProjectRule& other = others[i];
                double renumbered = static_cast<double>(i + 1);
                if (after && other.id == after->id) afterPriority = renumbered;
                if (before && other.id == before->id) beforePriority = renumbered;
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

double ProjectStore::priorityForNewRule(const std::string& projectID) const {
    return database_.pool().read([&](db::Connection& db) {
        auto ancestors = ProjectTree::ancestorIDs(projectID, ProjectQueries::liveProjects(db));
        auto rules = undecodable().fetchWhere<ProjectRule>(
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
    database_.write([&](SyncWriter& writer) {
        std::set<std::string> days;
        for (ActivitySegment& segment : segmentsWithIDs(writer.db, segmentIDs)) {
            segment.manualProjectID = projectID;
            segment.manualHLC = writer.clock.now().description();
            auto assignment = writer.rules->projectAssignment(segment);
            segment.projectID = std::move(assignment.projectID);
            segment.ruleID = std::move(assignment.ruleID);
            days.insert(segment.dayKey());
            writer.save(std::move(segment));
        }
        Rollups::rebuild(days, writer.db);
    });
}

void ProjectStore::deleteSegments(const std::vector<std::string>& segmentIDs) {
    if (segmentIDs.empty()) return;
    database_.write([&](SyncWriter& writer) {
        std::set<std::string> days;
        for (ActivitySegment& segment : segmentsWithIDs(writer.db, segmentIDs)) {
            days.insert(segment.dayKey());
            writer.deleteRecord(std::move(segment));
        }
        Rollups::rebuild(days, writer.db);
    });
}

void ProjectStore::reassign(const std::string& condition, const db::Arguments& arguments) {
    auto rules = database_.rules().current();
    const std::string sql = "SELECT rowid AS row_number, * FROM activity_segment\n"
                            "WHERE rowid > ? AND deleted = 0 AND (" + condition + ")\n"
                            "ORDER BY rowid LIMIT ?";
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    for (bool more = true; more;) {
        more = database_.writer().write([&](db::Connection& db) {
            auto st = db::prepare(db, sql, after, arguments, kReassignBatch);
            const auto indexes = db::columnIndexes(st, coding::columns<ActivitySegment>());
            std::vector<ActivitySegment> segments;
            db::Arguments unreadable;
            int count = 0;
            while (st.executeStep()) {
                ++count;
                after = st.getColumn(0).getInt64();
                try {
                    segments.push_back(db::decodeRow<ActivitySegment>(st, indexes));
                } catch (const coding::DecodingError& error) {
                    log("database")->warn("Moved segment row {} this version cannot read to no "
                                          "project: {}",
                                          after, error.what());
                    unreadable.emplace_back(after);
                }
            }
            RuleApplier::update(segments, *rules, db);
            unassign(unreadable, db);
            return count == kReassignBatch;
        });
    }
}

void ProjectStore::unassign(const db::Arguments& rowids, db::Connection& db) {
    if (rowids.empty()) return;
    const std::string rows = "rowid IN (" + db::placeholders(rowids.size()) + ")";
    auto days = db::fetchAll<std::string>(
        db,
        "SELECT DISTINCT " + std::string(Rollups::dayExpression) +
            " FROM activity_segment WHERE " + rows + " AND project_id IS NOT NULL AND " +
            std::string(Rollups::dayExpression) + " IS NOT NULL",
        rowids);
    db::execute(db, "UPDATE activity_segment SET project_id = NULL, rule_id = NULL WHERE " + rows,
                rowids);
    Rollups::rebuild(std::set<std::string>(days.begin(), days.end()), db);
}

}  // namespace kelto
