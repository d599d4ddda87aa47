/*
 * Tests the reports' data helpers without widgets: week domains and stack chart specs from
 * ReportsLayout, the project-by-day table from ProjectDayTableData, and the expandable project
 * tree from ProjectTotals. A local project() sets a fixed colour, a sort order and an archived
 * flag. described() renders tree lines as indented text, so a whole tree can be compared in one
 * assertion.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/project_day_table_data.h"
#include "mainwindow/reports/project_totals.h"
#include "mainwindow/reports/reports_layout.h"

namespace kelto {
namespace {

// Unlike testing::project, this version sets sortOrder and archived, which the tree tests rely on.
Project project(std::string id, std::string name, std::optional<std::string> parent = {},
                double sortOrder = 0, bool archived = false) {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.parentID = std::move(parent);
    p.colorHex = "#3478F6";
    p.sortOrder = sortOrder;
    p.archived = archived;
    return p;
}

TEST(ReportsLayout, WeekDomainSpansTheWholeWeeksOfAMonth) {
    struct Case {
        const char* zone;
        const char* locale;
        int month;
        std::array<int, 3> first;  // year, month, day of the domain's start
        std::array<int, 3> last;   // and of its end
    } cases[] = {
        // May 2024 begins on a Wednesday.
        {"Europe/Berlin", "de_DE", 5, {2024, 4, 29}, {2024, 6, 3}},
        {"America/New_York", "en_US", 5, {2024, 4, 28}, {2024, 6, 2}},
        // March 2024 holds Berlin's clock change; the domain still ends at a midnight.
        {"Europe/Berlin", "de_DE", 3, {2024, 2, 26}, {2024, 4, 1}},
        // December 2024 runs into a week of 2025.
        {"Europe/Berlin", "de_DE", 12, {2024, 11, 25}, {2025, 1, 6}},
    };
    // The domain runs from the start of the week holding the 1st to the start of the week after
    // the month ends. de_DE weeks start on Monday and en_US weeks on Sunday, which is why the two
    // May cases differ by a day.
    for (const auto& c : cases) {
        const Calendar calendar(c.zone, c.locale);
        const DateInterval month{
            calendar.date(2024, c.month, 1),
            calendar.adding(CalendarUnit::month, 1, calendar.date(2024, c.month, 1))};
        const DateInterval domain = ReportsLayout::weekDomain(month, calendar);
        EXPECT_EQ(domain.start, calendar.date(c.first[0], c.first[1], c.first[2])) << c.month;
        EXPECT_EQ(domain.end, calendar.date(c.last[0], c.last[1], c.last[2])) << c.month;
        const auto spec = ReportsLayout::stackChart(Period::month, month, calendar);
        ASSERT_TRUE(spec);
        // A month's stack chart uses week-of-year columns over that domain; 160 is compared as
        // given.
        EXPECT_EQ(*spec, (StackChartSpec{CalendarUnit::weekOfYear, domain, 160}));
    }
    // A day period has no stack chart.
    EXPECT_FALSE(ReportsLayout::stackChart(Period::day, {}, Calendar("UTC")));
}

TEST(ProjectDayTable, RollsUpToRootsOrdersRowsAndTotalsDays) {
    const Calendar calendar("Europe/Berlin", "en_US");
    ReportData data;
    // "a1" is Alpha's child, so its time rolls up into Alpha. "u" is a real project that happens
    // to be named Unassigned.
    data.projects = {project("a", "Alpha"), project("a1", "Alpha One", "a"), project("b", "Beta"),
                     project("u", "Unassigned")};
    data.dailyByProject = {
        {"2024-05-13", {{"a1", 600}, {std::nullopt, 300}, {"b", 900}}},
        {"2024-05-15", {{"a", 300}, {"gone", 100}, {"u", 60}}},
    };
    std::vector<Date> days;
    for (int d = 13; d <= 19; ++d) days.push_back(calendar.date(2024, 5, d));
    const ProjectSeries series(data.projects);
    const auto table = ProjectDayTableData::make(data, days, series, calendar);

    ASSERT_EQ(table.columns.size(), 7u);
    EXPECT_EQ(table.columns[0].day, days[0]);
    EXPECT_EQ(table.columns[0].title, "13 Mon");  // ICU's order for EEEd in en_US
    // Alpha = 600 (a1) + 300 = 900. The unassigned row = 300 without an id + 100 for the unknown
    // "gone" = 400. The project "u" becomes "Unassigned (2)" to keep it apart from that row.
    std::vector<std::pair<std::string, double>> rows;
    for (const auto& r : table.rows) rows.emplace_back(r.label, r.total);
    // Equal totals by label; unknown ids join unassigned time, which comes last; a project
    // named "Unassigned" keeps a label of its own.
    EXPECT_EQ(rows,
              (std::vector<std::pair<std::string, double>>{
                  {"Alpha", 900}, {"Beta", 900}, {"Unassigned (2)", 60}, {"Unassigned", 400}}));
    // Alpha's seconds per day: a1's 600 on the first day and a's 300 on the third.
    EXPECT_EQ(table.rows[0].seconds, (std::vector<double>{600, 0, 300, 0, 0, 0, 0}));
    // First day 600 + 300 + 900 = 1800. Third day 300 + 100 + 60 = 460. Together they make the
    // 2260 total.
    EXPECT_EQ(table.dayTotals, (std::vector<double>{1800, 0, 460, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(table.total, 2260);
    // Zero shows as a dash, and 3900 s shows as 1 h 5 min.
    EXPECT_EQ(ProjectDayTableData::cell(0), QString::fromUtf8("–"));
    EXPECT_EQ(ProjectDayTableData::cell(3900), "1h 05m");

    data.dailyByProject.clear();
    // With no daily data the table has no rows.
    EXPECT_TRUE(ProjectDayTableData::make(data, days, series, calendar).rows.empty());
}

// Renders tree lines as text, naming a line with no project "Unassigned" and marking a project's
// own time with "(directly)".
std::vector<std::string> described(const std::vector<ProjectTotals::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        std::string name = l.project ? l.project->name : "Unassigned";
        if (l.kind == ProjectTotals::Line::Kind::directly) name += " (directly)";
        // Two spaces per depth, then the seconds cut to a whole number, then " v" for an open line
        // or " >" for a closed one that can expand.
        out.push_back(std::string(l.depth * 2, ' ') + name + " " +
                      std::to_string(static_cast<int>(l.seconds)) +
                      (l.expandable ? (l.expanded ? " v" : " >") : ""));
    }
    return out;
}

TEST(ProjectTotals, TheTreeListsProjectsWithTimeUnderOneScale) {
    const std::vector<Project> projects = {
        project("arch", "Archive", {}, 0, true),  // archived parent with time below it
        project("old", "Old work", "arch"),      project("a", "Alpha", {}, 1),
        project("a1", "Alpha One", "a"),         project("a2", "Alpha Two", "a", 1),
        project("idle", "Idle", {}, 2),          project("z", "Zeta", {}, 3),
    };
    // "gone" is not a known project, and Idle has no time, so neither appears in the tree.
    const ProjectSeconds seconds{{"old", 500}, {"a", 100},         {"a1", 200},   {"a2", 200},
                                 {"z", 500},   {std::nullopt, 50}, {"gone", 9000}};
    const auto totals = ProjectTotals::make(projects, seconds);
    // The largest visible total is 500 (Archive, Alpha and Zeta), not the 9000 of the unknown id.
    EXPECT_DOUBLE_EQ(totals.maxSeconds, 500);
    // Alpha = 100 + 200 + 200 = 500. Archive carries Old work's 500 and stays listed although
    // archived. The three ties keep tree order.
    EXPECT_EQ(described(totals.lines({})), (std::vector<std::string>{"Archive 500 >", "Alpha 500 >",
                                                                     "Zeta 500", "Unassigned 50"}));
    // Equal children keep their tree order; the project's own time follows them.
    EXPECT_EQ(described(totals.lines({"a"})),
              (std::vector<std::string>{"Archive 500 >", "Alpha 500 v", "  Alpha One 200",
                                        "  Alpha Two 200", "  Alpha (directly) 100", "Zeta 500",
                                        "Unassigned 50"}));
    EXPECT_DOUBLE_EQ(totals.lines({})[0].fraction, 1.0);

    // Only unassigned time below a second: a bar shorter than full.
    const auto tiny = ProjectTotals::make(projects, {{std::nullopt, 0.5}});
    // maxSeconds has a floor of 1, so 0.5 s gives a fraction of 0.5.
    EXPECT_DOUBLE_EQ(tiny.maxSeconds, 1);
    EXPECT_DOUBLE_EQ(tiny.lines({}).at(0).fraction, 0.5);
    // Unknown ids and zero seconds leave nothing to show.
    EXPECT_TRUE(ProjectTotals::make(projects, {{"gone", 10}, {std::nullopt, 0}}).isEmpty());
}

TEST(ProjectTotals, ExpansionOpensLevelByLevelAndCollapsingForgetsTheSubtree) {
    // Five levels, one project each; every level has time of its own.
    std::vector<Project> projects;
    ProjectSeconds seconds;
    for (int i = 0; i < 5; ++i) {
        const std::string id = "p" + std::to_string(i);
        projects.push_back(project(id, "P" + std::to_string(i),
                                   i ? std::optional("p" + std::to_string(i - 1)) : std::nullopt));
        seconds[id] = 10;
    }
    // Each level sums its own 10 s and everything below it: 50, 40, 30, 20, 10.
    const auto totals = ProjectTotals::make(projects, seconds);
    // toggled returns a new open set and leaves the totals as they are.
    std::set<std::string> open = totals.toggled({}, "p0");
    open = totals.toggled(open, "p1");
    open = totals.toggled(open, "p2");
    // P3 is closed but shows ">" because P4 lies below it. Each open row's own-time line follows
    // its children.
    EXPECT_EQ(described(totals.lines(open)),
              (std::vector<std::string>{"P0 50 v", "  P1 40 v", "    P2 30 v", "      P3 20 >",
                                        "      P2 (directly) 10", "    P1 (directly) 10",
                                        "  P0 (directly) 10"}));
    // Closing P1 also drops P2, which sat below it.
    open = totals.toggled(open, "p1");
    EXPECT_EQ(open, (std::set<std::string>{"p0"}));
    open = totals.toggled(open, "p1");
    // Reopening P1 shows P2 closed again.
    EXPECT_EQ(described(totals.lines(open))[2], "    P2 30 >");

    // A row whose children lose their time hides its chevron but stays open on its own time; a
    // row that leaves the list loses its state.
    open = totals.toggled(open, "p2");
    // Only P0 and P1 have time now.
    const auto fewer = ProjectTotals::make(projects, {{"p0", 10}, {"p1", 10}});
    EXPECT_EQ(described(fewer.lines(open)),
              (std::vector<std::string>{"P0 20 v", "  P1 10", "    P1 (directly) 10",
                                        "  P0 (directly) 10"}));
    // kept drops "p2", whose row left the list. "p1" stays, though it can no longer expand.
    EXPECT_EQ(fewer.kept(open), (std::set<std::string>{"p0", "p1"}));
}

}  // namespace
}  // namespace kelto
