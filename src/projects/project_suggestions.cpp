/*
 * Suggests projects from folder roots with recent unattributed activity, and turns an accepted
 * suggestion into a project with a path rule. The query sums each root's time over the last
 * fourteen days and keeps roots with enough days and seconds. Roots the user dismissed are
 * filtered out before the limit is reached. `accept` creates the project and its rule through
 * `ProjectStore`, then re-applies all rules so past activity moves to it. `dismiss` adds the root
 * to a list kept in the local settings.
 */
#include "projects/project_suggestions.h"

#include <algorithm>
#include <set>

#include "core/text.h"
#include "core/uuid_v7.h"
#include "db/row.h"
#include "projects/project_palette.h"
#include "projects/rule_applier.h"
#include "storage/local_settings.h"
#include "storage/segment_overlap.h"

namespace kelto {

std::string ProjectSuggestion::name() const {
    // The root "~" is kept whole; any other root goes through `text::lastPathComponent`.
    return root == "~" ? root : text::lastPathComponent(root);
}

}  // namespace kelto

namespace kelto::ProjectSuggestions {
namespace {

constexpr double kWindow = 1209600;  // fourteen days
constexpr int kMinimumDays = 2;
constexpr double kMinimumSeconds = 1800;
constexpr int kBatchSize = 2000;

// Time is clipped to the window between `:since` and `:now`. Days are counted by local date,
// `started_at` plus `tz_offset`. For example, a root with 2,400 seconds over 3 days qualifies, but
// a root with five hours on one day does not.
const std::string kCandidates =
    "SELECT context_root AS root,\n"
    "       SUM(" +
    SegmentOverlap::clippedSeconds(":since", ":now") +
    ") AS seconds,\n"
    "       COUNT(DISTINCT strftime('%Y-%m-%d', started_at + tz_offset, 'unixepoch')) AS days\n"
    "FROM activity_segment s\n"
    "WHERE deleted = 0 AND project_id IS NULL AND context_root IS NOT NULL\n"
    "  AND started_at >= :since\n"
    "GROUP BY context_root\n"
    "HAVING days >= :days AND seconds >= :seconds\n"
    "ORDER BY seconds DESC";

// A stored value that is not a list of texts counts as an empty list.
std::set<std::string> dismissedRoots(db::Connection& db) {
    auto roots = LocalSettings::value<std::vector<std::string>>(std::string(dismissedKey), db);
    // A missing or unreadable list yields an empty set, so nothing is filtered.
    if (!roots) return {};
    return {roots->begin(), roots->end()};
}

}  // namespace

std::vector<ProjectSuggestion> suggestions(db::Connection& db, Date now, int limit) {
    auto dismissed = dismissedRoots(db);
    std::vector<ProjectSuggestion> out;
    auto st = db::prepare(db, kCandidates,
                          db::NamedArguments{{":since", secondsSince1970(now) - kWindow},
                                             {":now", secondsSince1970(now)},
                                             {":days", std::int64_t{kMinimumDays}},
                                             {":seconds", kMinimumSeconds}});
    // Dismissed roots are skipped after the query, so they do not use up the limit. A limit of 0
    // or less returns nothing.
    while (st.executeStep() && std::cmp_less(out.size(), limit)) {
        const db::Row row(st);
        ProjectSuggestion suggestion{.root = row.text("root"),
                                     .seconds = row.real("seconds"),
                                     .days = static_cast<int>(row.integer("days"))};
        if (!dismissed.contains(suggestion.root)) out.push_back(std::move(suggestion));
    }
    return out;
}

Accepted accept(const ProjectSuggestion& suggestion, ProjectStore& store) {
    AppDatabase& database = store.database();
    auto colors = database.pool().read([](db::Connection& db) {
        return db::fetchAll<std::string>(db, "SELECT color_hex FROM project WHERE deleted = 0");
    });
    // The colour is chosen from the colours of the live projects.
    Project project = store.createProject(suggestion.name(), ProjectPalette::next(colors),
                                          std::nullopt, std::nullopt);

    Date now = currentDate();
    ProjectRule rule;
    rule.id = KeltoID::make(now);
    rule.projectID = project.id;
    // The priority is computed after the project exists, so its ancestry can be looked up.
    rule.priority = store.priorityForNewRule(project.id);
    rule.enabled = true;
    rule.matchMode = RuleMatchMode::all;
    rule.createdAt = now;
    RuleCondition condition;
    condition.id = KeltoID::make(now);
    condition.ruleID = rule.id;
    condition.field = RuleField::path;
    condition.op = RuleOperator::isUnder;
    condition.value = suggestion.root;
    condition.negate = false;
    condition.createdAt = now;
    store.saveRule(rule, {condition});

    // `saveRule` leaves past activity as it was, so every rule is re-applied to all activity here.
    auto outcome = RuleApplier::reapplyTelling(database, std::nullopt, kBatchSize);
    return {std::move(project), std::move(outcome.undecided)};
}

void dismiss(const ProjectSuggestion& suggestion, AppDatabase& database) {
    // The read and the write happen in one transaction. The set drops duplicates and stores the
    // roots in sorted order.
    database.writer().write([&](db::Connection& db) {
        auto roots = dismissedRoots(db);
        roots.insert(suggestion.root);
        LocalSettings::set(std::vector<std::string>(roots.begin(), roots.end()),
                           std::string(dismissedKey), db);
    });
}

}  // namespace kelto::ProjectSuggestions
