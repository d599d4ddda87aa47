/*
 * Builds, from a project list, what a report's charts need for each project key: the stored
 * project, a unique display label, a colour, the root ancestor, and the order and colour scale of
 * the series. The constructor fills byID and labels once, and every other method only reads those
 * two maps. label and color fall back to the unassigned label and colour for a null key or an id
 * not in byID.
 */
#include "reporting/project_series.h"

#include <algorithm>
#include <set>

namespace kelto {

ProjectSeries::ProjectSeries(const std::vector<Project>& projects) {
    // try_emplace keeps the first project of a repeated id and ignores the later ones.
    for (const auto& p : projects) byID.try_emplace(p.id, p);

    // Labels come from the projects kept above, so a repeated id neither takes a suffix of its
    // own nor names its project after the repeat.
    std::vector<const Project*> byCreation;
    byCreation.reserve(byID.size());
    for (const auto& [id, p] : byID) byCreation.push_back(&p);
    // Labels are handed out in creation order, so the earliest project of a name keeps the bare
    // name. Equal creation times fall back to id, which makes the result independent of input
    // order.
    std::stable_sort(byCreation.begin(), byCreation.end(), [](const Project* a, const Project* b) {
        if (a->createdAt != b->createdAt) return a->createdAt < b->createdAt;
        return a->id < b->id;  // bytes of UTF-8: code-point order
    });

    // Counting starts with the unassigned label already used once. A project named "Unassigned"
    // therefore gets "Unassigned (2)", and two projects named "Design" get "Design" and "Design
    // (2)" in creation order.
    std::map<std::string, long long> uses{{std::string(unassignedLabel), 1}};
    for (const Project* p : byCreation) {
        const long long n = ++uses[p->name];
        labels[p->id] = n == 1 ? p->name : p->name + " (" + std::to_string(n) + ")";
    }
}

const Project* ProjectSeries::project(const ProjectKey& key) const {
    if (!key) return nullptr;
    auto found = byID.find(*key);
    return found == byID.end() ? nullptr : &found->second;
}

std::string ProjectSeries::label(const ProjectKey& key) const {
    if (key) {
        auto found = labels.find(*key);
        if (found != labels.end()) return found->second;
    }
    return std::string(unassignedLabel);
}

SeriesColor ProjectSeries::color(const ProjectKey& key) const {
    if (const Project* p = project(key)) {
        if (auto rgb = colorFromHex(p->colorHex)) return SeriesColor{*rgb, 1};
    }
    return unassignedColor;
}

ProjectKey ProjectSeries::rootID(const ProjectKey& key) const {
    const Project* current = project(key);
    if (!current) return std::nullopt;
    // The visited set ends a parent cycle. With A's parent B and B's parent A, the walk from A
    // visits B, fails to insert A again, stops and returns B.
    std::set<std::string> visited{current->id};
    while (current->parentID) {
        const Project* parent = project(current->parentID);
        if (!parent || !visited.insert(parent->id).second) break;
        current = parent;
    }
    return current->id;
}

std::map<ProjectKey, double> ProjectSeries::rolledUp(
    const std::map<ProjectKey, double>& seconds) const {
    std::map<ProjectKey, double> result;
    // Keys whose root is none, such as unknown ids and unassigned time, merge into one none entry
    // in the result.
    for (const auto& [key, value] : seconds) result[rootID(key)] += value;
    return result;
}

std::vector<ProjectKey> ProjectSeries::ordered(const std::map<ProjectKey, double>& seconds) const {
    struct Entry {
        ProjectKey key;
        double seconds;
        std::string label;
    };
    std::vector<Entry> entries;
    for (const auto& [key, value] : seconds) {
        // Entries without positive seconds are dropped; each label is computed once here, not on
        // every comparison.
        if (value > 0) entries.push_back(Entry{key, value, label(key)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Keys with a value sort before the none key, so unassigned comes last; unknown ids sort
        // among the projects.
        if (a.key.has_value() != b.key.has_value()) return a.key.has_value();
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        return a.label < b.label;
    });
    std::vector<ProjectKey> result;
    result.reserve(entries.size());
    for (auto& e : entries) result.push_back(std::move(e.key));
    return result;
}

ProjectSeries::Scale ProjectSeries::scale(const std::vector<ProjectKey>& keys) const {
    Scale result;
    for (const auto& key : keys) {
        result.domain.push_back(label(key));
        result.range.push_back(color(key));
    }
    return result;
}

}  // namespace kelto
