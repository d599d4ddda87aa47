/*
 * Reduces streamed segments to what the detail's lower sections show. FiguresBuilder::add is
 * called once per segment, and take then turns the sums into trend buckets, per-project seconds,
 * app rows and context groups, sorted and capped. take moves out the builder's app rows, so it
 * ends the builder's use. figures runs the same builder over whole segments. subprojectRows turns
 * the per-project seconds into the "By Sub-project" rows.
 */
#include "mainwindow/projects/project_detail_sections.h"

#include <algorithm>
#include <unordered_map>

namespace kelto::ProjectDetail {

void FiguresBuilder::add(const SegmentView& segment) {
    const double seconds = segment.duration();
    hasActivity_ = true;
    // Unassigned segments sum under "", which names no project.
    const auto project = ids_.key(segment.projectID.value_or(""));
    const auto app = ids_.key(segment.appID);
    projectSeconds_.resize(ids_.size());
    appRow_.resize(ids_.size());
    projectSeconds_[project] = projectSeconds_[project].value_or(0) + seconds;
    // A row index is assigned on an app's first segment, so apps_ keeps first-seen order and that
    // segment's appName.
    if (!appRow_[app]) {
        appRow_[app] = apps_.size();
        apps_.push_back({std::string(segment.appID), std::string(segment.appName), 0});
    }
    apps_[*appRow_[app]].seconds += seconds;
    contexts_.add(segment);
    // Only day selections keep segment copies, for the hourly bars; longer periods keep none.
    if (selection_.period == Period::day) daySegments_.push_back(segment.copy());
}

ProjectDetailFigures FiguresBuilder::take(const std::map<std::string, double>& daily,
                                          const Calendar& calendar) {
    ProjectDetailFigures out;
    out.buckets = Trend::buckets(selection_, daily, daySegments_, calendar);
    for (InternedIds::Key key = 0; key < projectSeconds_.size(); ++key) {
        // Keys only ever seen as app ids have no sum and are skipped.
        if (projectSeconds_[key]) out.secondsByProject[*ids_.id(key)] = *projectSeconds_[key];
    }
    out.hasActivity = hasActivity_;
    out.apps = std::move(apps_);
    // The stable sort keeps first-seen order among apps with equal seconds.
    std::stable_sort(out.apps.begin(), out.apps.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    if (out.apps.size() > kShownApps) out.apps.resize(kShownApps);
    out.groups = contexts_.take();
    if (out.groups.size() > kShownGroups) out.groups.resize(kShownGroups);
    for (auto& g : out.groups) {
        if (g.items.size() > kShownItems) g.items.resize(kShownItems);
    }
    return out;
}

ProjectDetailFigures figures(const PeriodSelection& selection,
                             const std::map<std::string, double>& daily,
                             const std::vector<TimelineSegment>& segments,
                             const Calendar& calendar) {
    FiguresBuilder builder(selection);
    for (const auto& segment : segments) builder.add(SegmentView::of(segment));
    return builder.take(daily, calendar);
}

std::vector<SubprojectRow> subprojectRows(const std::string& projectID,
                                          const std::vector<Project>& allProjects,
                                          const std::set<std::string>& subprojectIDs,
                                          const std::map<std::string, double>& secondsByProject) {
    std::unordered_map<std::string_view, const Project*> byID;
    for (const Project& p : allProjects) byID.emplace(p.id, &p);
    // The shown project goes first and the rest follow the set's sorted id order, so the stable
    // sort below breaks ties with the project first, then by id.
    std::vector<std::string_view> candidates{projectID};
    for (const auto& id : subprojectIDs) {
        if (id != projectID) candidates.push_back(id);
    }
    std::vector<SubprojectRow> rows;
    for (std::string_view id : candidates) {
        auto project = byID.find(id);
        if (project == byID.end()) continue;
        auto seconds = secondsByProject.find(std::string(id));
        // The negated comparison also drops NaN, not just zero or negative sums.
        if (seconds == secondsByProject.end() || !(seconds->second > 0)) continue;
        rows.push_back({*project->second, seconds->second, id == projectID});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    return rows;
}

}  // namespace kelto::ProjectDetail
