#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "core/project.h"
#include "core/rule_set.h"
#include "db/query.h"
#include "projects/project_store.h"
#include "storage/app_database.h"

namespace kelto {

// A project folder that keeps collecting unassigned time.
struct ProjectSuggestion {
    // As stored in `context_root`: portable, "~" for the home folder itself.
    std::string root;
    // Unassigned seconds under exactly this root in the window.
    double seconds = 0;
    // Distinct days, each segment's day in its own offset, with such time.
    int days = 0;

    const std::string& id() const { return root; }
    // "~" for the home folder, else the root's last path component.
    std::string name() const;
    bool operator==(const ProjectSuggestion&) const = default;
};

}  // namespace kelto

// Folders with at least half an hour of unassigned activity on at least two days of the last
// fourteen, offered as new projects until accepted or dismissed.
namespace kelto::ProjectSuggestions {

// Setting that lists the dismissed roots, a JSON array of texts in ascending order.
inline constexpr std::string_view dismissedKey = "projects.dismissedSuggestions";

// The candidates, most unassigned time first, without dismissed roots; at most `limit`.
// Runs inside the caller's read.
std::vector<ProjectSuggestion> suggestions(db::Connection& db, Date now, int limit);

struct Accepted {
    Project project;
    // The rules the re-apply could not decide on some segments (RuleApplier::reapplyTelling).
    std::vector<RuleSet::Undecided> undecided;
};

// Creates a top-level project named after the folder, with the least used palette colour and
// one rule "path is under the root" after every other rule, then re-applies the rules to all
// activity. Blocks until done: call it off the GUI thread. Stops at the first failing step and
// throws its error; the steps before it stay.
Accepted accept(const ProjectSuggestion& suggestion, ProjectStore& store);

// Adds the root to the dismissed list, in one plain write.
void dismiss(const ProjectSuggestion& suggestion, AppDatabase& database);

}  // namespace kelto::ProjectSuggestions
