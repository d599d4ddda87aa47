/*
 * Builds the flat, check-ordered list of rules that the order sheet shows, and works out where a
 * dragged rule lands. `entries` indexes projects, conditions and app names once, then walks the
 * rules in their stored order so that each entry carries its project and a one-line summary.
 * `placement` replays the drag on a list of pointers to find the moved rule's new neighbours.
 */
#include "mainwindow/projects/rule_order.h"

#include <unordered_map>

#include "mainwindow/projects/rule_presentation.h"

namespace kelto::RuleOrder {

std::vector<Entry> entries(const Stored& stored) {
    std::unordered_map<std::string, const Project*> projects;
    for (const auto& project : stored.projects) projects.emplace(project.id, &project);
    std::unordered_map<std::string, std::vector<RuleCondition>> conditions;
    // Conditions are grouped by rule id and keep their read order within each rule, so the summary
    // lists them as read.
    for (const auto& condition : stored.conditions) conditions[condition.ruleID].push_back(condition);
    std::map<std::string, std::string> appNames;
    for (const auto& app : stored.apps) appNames.emplace(app.id, app.name);

    std::vector<Entry> out;
    for (const auto& rule : stored.rules) {
        auto project = projects.find(rule.projectID);
        if (project == projects.end()) continue;
        // `operator[]` gives an empty list to a rule with no conditions, and its summary then
        // reads "No conditions".
        out.push_back({rule, *project->second,
                       RulePresentation::summary(rule, conditions[rule.id], appNames,
                                                 RulePresentation::Values::isolated)});
    }
    return out;
}

std::optional<Placement> placement(const std::vector<Entry>& entries, std::size_t source,
                                   std::size_t destination) {
    // `source` must name a row, while `destination` may equal the size, which means a drop after
    // the last row.
    if (source >= entries.size() || destination > entries.size()) return std::nullopt;
    std::vector<const ProjectRule*> order;
    for (const auto& entry : entries) order.push_back(&entry.rule);
    const ProjectRule* moved = order[source];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(source));
    // Erasing the source shifts later rows down by one. With A B C D, source 0 and destination 3
    // (before D), the list becomes B C D, the index is 2, and the result is B C A D with after = C
    // and before = D.
    std::size_t index = source < destination ? destination - 1 : destination;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(index), moved);

    // A rule that lands first has no `after`, and one that lands last has no `before`.
    Placement out{.rule = *moved, .after = {}, .before = {}};
    if (index > 0) out.after = *order[index - 1];
    if (index + 1 < order.size()) out.before = *order[index + 1];
    return out;
}

}  // namespace kelto::RuleOrder
