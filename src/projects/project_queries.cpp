/*
 * Reads projects and their time from the database and arranges them as a tree for display. The
 * plain queries fetch live projects, one project's rules with their conditions grouped by rule,
 * and seconds summed from daily_rollup per project or per day. tree groups projects under their
 * parents, sorts each group, and walks down from the roots so that each node carries its own
 * seconds and the sum over its descendants; flattened then turns that tree into rows with a depth
 * for indentation.
 */
#include "projects/project_queries.h"

#include <unicode/locid.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"
#include "db/row.h"
#include "projects/project_tree.h"
#include "storage/activity_queries.h"

namespace kelto::ProjectQueries {

std::vector<Project> liveProjects(db::Connection& db) {
    return db::fetchAll<Project>(db, "SELECT * FROM project WHERE deleted = 0");
}

ProjectRules rules(db::Connection& db, const std::string& projectID) {
    ProjectRules out;
    out.rules = db::fetchAll<ProjectRule>(
        db, "SELECT * FROM project_rule WHERE project_id = ? AND deleted = 0 ORDER BY priority",
        projectID);
    // With no live rules there is nothing to attach conditions to, so the second query is skipped.
    if (out.rules.empty()) return out;
    // The rules are named by a subquery rather than an id list: no parameter limit to mind.
    const auto conditions = db::fetchAll<RuleCondition>(
        db,
        "SELECT * FROM project_rule_condition\n"
        "WHERE deleted = 0\n"
        "  AND rule_id IN (SELECT id FROM project_rule WHERE project_id = ? AND deleted = 0)\n"
        "ORDER BY created_at",
        projectID);
    // Conditions arrive ordered by created_at, and push_back keeps that order within each rule.
    for (const auto& c : conditions) out.conditions[c.ruleID].push_back(c);
    return out;
}

ProjectSeconds seconds(db::Connection& db, const DayRange& days) {
    ProjectSeconds out;
    auto st = db::prepare(db,
                          "SELECT project_id, SUM(seconds) AS seconds FROM daily_rollup\n"
                          "WHERE day BETWEEN ? AND ? GROUP BY project_id",
                          days.first, days.last);
    while (st.executeStep()) {
        const db::Row row(st);
        // A NULL project_id is kept under its own key, apart from every project.
        out[row.optionalText(0)] = row.real(1);
    }
    return out;
}

std::map<std::string, double> dailyTotals(db::Connection& db,
                                          const std::set<std::string>& projectIDs,
                                          const DayRange& days) {
    std::map<std::string, double> out;
    // No query is built for an empty set; the result is an empty map.
    if (projectIDs.empty()) return out;
    db::Arguments ids(projectIDs.begin(), projectIDs.end());
    auto st = db::prepare(db,
                          "SELECT day, SUM(seconds) AS seconds FROM daily_rollup\n"
                          "WHERE day BETWEEN ? AND ? AND project_id IN (" +
                              db::placeholders(ids.size()) + ")\nGROUP BY day",
                          days.first, days.last, ids);
    while (st.executeStep()) {
        const db::Row row(st);
        // Days without rollup rows for these projects are absent from the map, not zero.
        out[row.text(0)] = row.real(1);
    }
    return out;
}

double total(db::Connection& db, const std::set<std::string>& projectIDs, const DayRange& days) {
    auto totals = dailyTotals(db, projectIDs, days);
    // Summed from the per-day totals, so an empty set or range gives 0.
    return std::accumulate(totals.begin(), totals.end(), 0.0,
                           [](double sum, const auto& entry) { return sum + entry.second; });
}

std::vector<TimelineSegment> segments(db::Connection& db, const std::set<std::string>& projectIDs,
                                      const DateInterval& interval) {
    return ActivityQueries::projectTimelineSegments(db, interval, projectIDs);
}

std::optional<std::string> segmentProjectName(db::Connection& db, const std::string& segmentID) {
    return db::fetchOne<std::string>(
        db,
        "SELECT p.name FROM activity_segment s JOIN project p ON p.id = s.project_id\n"
        "WHERE s.id = ? AND p.deleted = 0",
        segmentID);
}

namespace {

class TreeBuilder {
public:
    TreeBuilder(const std::vector<Project>& projects, const ProjectSeconds& seconds,
                const std::string& locale)
        : seconds_(seconds) {
        // Only the given projects count, so a parent outside this list counts as missing.
        std::unordered_set<std::string_view> ids;
        for (const Project& p : projects) ids.insert(p.id);
        // A broken chain (a missing parent, a cycle) is listed from the top, where it can be
        // edited or deleted.
        const auto cycle = ProjectTree::onParentCycle(projects);
        for (const Project& p : projects) {
            std::optional<std::string> parent;
            // A project failing this test goes to the root group under the nullopt key.
            if (p.parentID && ids.contains(*p.parentID) && !cycle.contains(p.id)) {
                parent = p.parentID;
            }
            // The name key is lower-cased for the locale and NFC-normalised, so names differing
            // only in case or composition sort side by side.
            groups_[parent].push_back({&p, text::nfc(text::lowercased(p.name, locale.c_str()))});
        }
        for (auto& [parent, siblings] : groups_) {
            std::stable_sort(siblings.begin(), siblings.end(), [](const Entry& a, const Entry& b) {
                auto order = [](const Entry& e) {
                    // NaN last, so the order stays strict.
                    double v = e.project->sortOrder;
                    // NaN compares false both ways and would break the strict weak ordering
                    // stable_sort needs; with this, orders 2, NaN, 1 sort as 1, 2, NaN.
                    return std::pair(std::isnan(v), std::isnan(v) ? 0.0 : v);
                };
                if (order(a) != order(b)) return order(a) < order(b);
                // Equal orders fall back to code-point order of the name key; full ties keep input
                // order because the sort is stable.
                return text::codePointLess(a.nameKey, b.nameKey);
            });
        }
    }

    // `visited` holds the projects on the path from the root, so no project is its own
    // descendant.
    std::vector<ProjectNode> nodes(const std::optional<std::string>& parent,
                                   std::unordered_set<std::string>& visited) const {
        std::vector<ProjectNode> out;
        auto group = groups_.find(parent);
        if (group == groups_.end()) return out;
        for (const Entry& entry : group->second) {
            const Project& project = *entry.project;
            // A project already on this path is skipped only here, so a loop cannot recurse
            // forever.
            if (visited.contains(project.id)) continue;
            visited.insert(project.id);
            auto children = nodes(project.id, visited);
            // Removed after its subtree is built, so the set holds only ancestors and sibling
            // branches don't block each other.
            visited.erase(project.id);
            ProjectNode node;
            node.project = project;
            auto own = seconds_.find(project.id);
            // A project without rollup time counts 0 seconds.
            node.directSeconds = own == seconds_.end() ? 0 : own->second;
            node.totalSeconds = node.directSeconds;
            // e.g. a parent with 60 s and children totalling 30 s and 10 s gets 100 s.
            for (const auto& child : children) node.totalSeconds += child.totalSeconds;
            // Leaves keep children empty rather than holding an empty list, which is what
            // flattened tests for.
            if (!children.empty()) node.children = std::move(children);
            out.push_back(std::move(node));
        }
        return out;
    }

private:
    struct Entry {
        const Project* project;
        std::string nameKey;
    };

    // A reference: the seconds map passed in must outlive the builder.
    const ProjectSeconds& seconds_;
    std::map<std::optional<std::string>, std::vector<Entry>> groups_;
};

}  // namespace

std::vector<ProjectNode> tree(const std::vector<Project>& projects, const ProjectSeconds& seconds,
                              const std::optional<std::string>& locale) {
    // Without a given locale the ICU default locale's name is used for lower-casing names.
    TreeBuilder builder(projects, seconds, locale ? *locale : icu::Locale::getDefault().getName());
    std::unordered_set<std::string> visited;
    // The walk starts at the root group, which holds every project without a usable parent.
    return builder.nodes(std::nullopt, visited);
}

std::vector<IndentedProject> flattened(const std::vector<ProjectNode>& nodes, int depth) {
    std::vector<IndentedProject> out;
    for (const ProjectNode& node : nodes) {
        // Pre-order: each project comes before its children, which sit one level deeper; e.g. root
        // 0, child 1, grandchild 2.
        out.push_back({node.project, depth});
        if (node.children) {
            auto below = flattened(*node.children, depth + 1);
            std::move(below.begin(), below.end(), std::back_inserter(out));
        }
    }
    return out;
}

}  // namespace kelto::ProjectQueries
