#include "mainwindow/projects/project_detail_sections.h"

#include <algorithm>
#include <unordered_map>

namespace kelto::ProjectDetail {

ProjectDetailFigures figures(const PeriodSelection& selection,
                             const std::map<std::string, double>& daily,
                             const std::vector<TimelineSegment>& segments,
                             const Calendar& calendar) {
    ProjectDetailFigures out;
    out.buckets = Trend::buckets(selection, daily, segments, calendar);
    // Unassigned segments sum under "", which names no project.
    for (const auto& s : segments) out.secondsByProject[s.projectID.value_or("")] += s.duration();
    out.hasActivity = !segments.empty();
    out.apps = appRows(segments);
    out.groups = ContextBreakdown::group(segments);
    if (out.groups.size() > kShownGroups) out.groups.resize(kShownGroups);
    for (auto& g : out.groups) {
        if (g.items.size() > kShownItems) g.items.resize(kShownItems);
    }
    return out;
}

std::vector<SubprojectRow> subprojectRows(const std::string& projectID,
                                          const std::vector<Project>& allProjects,
                                          const std::set<std::string>& subprojectIDs,
                                          const std::map<std::string, double>& secondsByProject) {
    std::unordered_map<std::string_view, const Project*> byID;
    for (const Project& p : allProjects) byID.emplace(p.id, &p);
    std::vector<std::string_view> candidates{projectID};
    for (const auto& id : subprojectIDs) {
        if (id != projectID) candidates.push_back(id);
    }
    std::vector<SubprojectRow> rows;
    for (std::string_view id : candidates) {
        auto project = byID.find(id);
        if (project == byID.end()) continue;
        auto seconds = secondsByProject.find(std::string(id));
        if (seconds == secondsByProject.end() || !(seconds->second > 0)) continue;
        rows.push_back({*project->second, seconds->second, id == projectID});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    return rows;
}

std::vector<AppTimeRow> appRows(const std::vector<TimelineSegment>& segments, std::size_t limit) {
    std::vector<AppTimeRow> rows;
    std::unordered_map<std::string_view, std::size_t> index;
    for (const auto& s : segments) {
        auto [it, isNew] = index.try_emplace(s.appID, rows.size());
        if (isNew) rows.push_back({s.appID, s.appName, 0});
        rows[it->second].seconds += s.duration();
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    if (rows.size() > limit) rows.resize(limit);
    return rows;
}

}  // namespace kelto::ProjectDetail
