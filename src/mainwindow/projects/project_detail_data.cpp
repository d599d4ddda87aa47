/*
 * Builds the fixed request for one project-detail read and runs that read against the database.
 * make captures the selection's interval and days, plus each card's day range around a given
 * moment, so that later reads reuse them unchanged. subprojectIDs and includedIDs decide which
 * project ids get summed. read queries rules, per-card totals and daily totals, and streams the
 * segments to the caller's visitor. appNames maps app ids to names.
 */
#include "mainwindow/projects/project_detail_data.h"

#include "db/row.h"
#include "projects/project_queries.h"
#include "projects/project_tree.h"

namespace kelto {

ProjectDetailRequest ProjectDetailRequest::make(std::string projectID,
                                                std::set<std::string> includedIDs,
                                                const PeriodSelection& selection, Date now,
                                                const Calendar& calendar) {
    ProjectDetailRequest request;
    request.projectID = std::move(projectID);
    request.includedIDs = std::move(includedIDs);
    request.interval = selection.interval(calendar);
    request.days = selection.dayRange(calendar);
    // Each card gets a fresh PeriodSelection of its own period at `now`, independent of the
    // window's selection; with the window on a month, the day card's range still comes from
    // Period::day at now.
    for (const TotalPeriod& card : totalPeriods) {
        request.totalRanges.emplace_back(card.period,
                                         PeriodSelection{card.period, now}.dayRange(calendar));
    }
    return request;
}

namespace ProjectDetail {

std::set<std::string> subprojectIDs(const std::string& projectID,
                                    const std::vector<Project>& allProjects) {
    auto ids = ProjectTree::descendantIDs(projectID, allProjects);
    // A parent cycle leads back to the project; it is never its own sub-project.
    ids.erase(projectID);
    return ids;
}

std::set<std::string> includedIDs(const std::string& projectID,
                                  const std::set<std::string>& subprojectIDs,
                                  bool includesSubprojects) {
    std::set<std::string> ids;
    // Without sub-projects the set starts empty; the project itself is inserted either way, so the
    // result always holds at least that id.
    if (includesSubprojects) ids = subprojectIDs;
    ids.insert(projectID);
    return ids;
}

ProjectDetailData read(db::Connection& db, const ProjectDetailRequest& request,
                       const ActivityQueries::SegmentVisitor& segment) {
    ProjectDetailData data;
    // Rules are queried for projectID alone, not includedIDs, so sub-projects' rules never appear
    // even when their time does.
    auto rules = ProjectQueries::rules(db, request.projectID);
    for (const auto& [period, days] : request.totalRanges) {
        // Every card uses its own range from the request but the same included ids.
        data.totals[period] = ProjectQueries::total(db, request.includedIDs, days);
    }
    data.daily = ProjectQueries::dailyTotals(db, request.includedIDs, request.days);
    // Segments are not collected here; each one reaches `segment` as it is read, so `data` never
    // holds them.
    ActivityQueries::visitProjectSegments(db, request.interval, request.includedIDs, segment);
    data.rules = std::move(rules.rules);
    data.conditions = std::move(rules.conditions);
    return data;
}

std::map<std::string, std::string> appNames(db::Connection& db) {
    std::map<std::string, std::string> names;
    auto st = db::prepare(db, "SELECT id, name FROM app");
    while (st.executeStep()) {
        const db::Row row(st);
        // If an id came back twice, the later row's name would win.
        names[row.text(0)] = row.text(1);
    }
    return names;
}

}  // namespace ProjectDetail
}  // namespace kelto
