// The reports' building blocks on their own, outside the reports screen: each chart in its chart
// and table forms, from the fixture's week, month and year, with one project, an empty period
// and forty projects; the app chart as bars and donut; the year and month heatmaps.

#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "mainwindow/reports/app_usage_chart.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/hourly_chart.h"
#include "mainwindow/reports/month_heatmap.h"
#include "mainwindow/reports/year_heatmap.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/report_section.h"
#include "mainwindow/reports/stat_card.h"
#include "reporting/project_series.h"
#include "reporting/report_data.h"
#include "shell/ui_preferences.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// Reads the report for the period containing c.now from the shared fixture database.
ReportData load(Context& c, Period period) {
    const PeriodSelection selection{period, c.now};
    return c.database.pool().read([&](db::Connection& connection) {
        return ReportQueries::load(connection, selection, c.now, c.calendar);
    });
}

DateInterval interval(Context& c, Period period) {
    return PeriodSelection{period, c.now}.interval(c.calendar);
}

// Forty projects with time spread over a month.
ReportData manyProjects(Context& c) {
    ReportData data;
    const char* colors[] = {"#FF3B30", "#34C759", "#007AFF", "#FF9500", "#AF52DE",
                            "#5AC8FA", "#FFCC00", "#A2845E", "#FF2D55", "#5856D6"};
    for (int i = 0; i < 40; ++i) {
        Project p;
        p.id = "p" + std::to_string(i);
        // Project 8 gets a 5000-character name. The others are named "Project 1" to "Project 40".
        p.name = i == 7 ? std::string(5000, 'W') : "Project " + std::to_string(i + 1);
        // Ten colours cycle, so four projects share each colour.
        p.colorHex = colors[i % 10];
        // Distinct, ascending creation times, i seconds after the epoch.
        p.createdAt = dateFromSecondsSince1970(i);
        data.projects.push_back(p);
    }
    const DateInterval month = interval(c, Period::month);
    int n = 0;
    for (Date day : c.calendar.starts(CalendarUnit::day, month)) {
        auto& projects = data.dailyByProject[DayKey::string(day, c.calendar)];
        // Six distinct projects per day, since k*3 for k = 0 to 5 never repeats modulo 40. On day
        // 0 these are p0, p3, p6, p9, p12 and p15, with 900, 1200 and so on up to 2400 seconds. On
        // day 1 they start at p7.
        for (int k = 0; k < 6; ++k) projects["p" + std::to_string((n * 7 + k * 3) % 40)] += 900 + 300 * k;
        ++n;
    }
    // Set by hand because no query ran.
    data.isLoaded = true;
    return data;
}

// A plain column for the blocks: 20-pixel margins, 16 pixels between blocks. finish adds a stretch
// so the blocks stay at the top.
class Sheet : public QWidget {
public:
    Sheet() {
        // Fills the widget with its palette's background so the shot has no transparent areas.
        setAutoFillBackground(true);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(20, 20, 20, 20);
        layout_->setSpacing(16);
    }
    void add(QWidget* w) { layout_->addWidget(w); }
    void finish() { layout_->addStretch(1); }

private:
    QVBoxLayout* layout_;
};

ProjectStackChart* stack(Context& c, const ReportData& data, Period period, bool table,
                         int height = ProjectStackChart::kDefaultHeight) {
    // Week reports bucket by day, month reports by week of year, and year reports by month.
    const CalendarUnit unit = period == Period::week    ? CalendarUnit::day
                              : period == Period::month ? CalendarUnit::weekOfYear
                                                        : CalendarUnit::month;
    DateInterval domain = interval(c, period);
    // Widens a month's axis to whole weeks, while the buckets on the next lines still use the bare
    // month interval. The end uses the week containing end - 1, so a month ending exactly on a
    // week start does not gain an extra week.
    if (period == Period::month) {
        domain.start = c.calendar.dateInterval(CalendarUnit::weekOfYear, domain.start)->start;
        domain.end = c.calendar.dateInterval(CalendarUnit::weekOfYear, domain.end - 1)->end;
    }
    const ProjectSeries series(data.projects);
    auto* chart = new ProjectStackChart(height);
    chart->setBuckets(projectBuckets(data, unit, interval(c, period), series, c.calendar), unit,
                      domain, series, c.calendar);
    // Switches to the table form through the same toggle button a user would click.
    if (table) chart->wrapper()->toggleButton()->click();
    return chart;
}

Shot stackShot(Context& c, bool table) {
    auto sheet = std::make_unique<Sheet>();
    const ReportData week = load(c, Period::week);
    const ReportData month = load(c, Period::month);
    const ReportData year = load(c, Period::year);
    sheet->add(new ReportSection("Each Day", stack(c, week, Period::week, table)));
    sheet->add(new ReportSection("Each Week", stack(c, month, Period::month, table, 160)));
    sheet->add(new ReportSection("Each Month", stack(c, year, Period::year, table)));
    sheet->finish();
    return Shot{std::move(sheet), {900, 1000}, {}};
}

const Registrar stackChart("reports-blocks-stack-chart", [](Context& c) { return stackShot(c, false); });
const Registrar stackTable("reports-blocks-stack-table", [](Context& c) { return stackShot(c, true); });

const Registrar stackEdges("reports-blocks-stack-edges", [](Context& c) {
    auto sheet = std::make_unique<Sheet>();
    ReportData one;
    Project solo;
    solo.id = "solo";
    // A name mixing escaped non-ASCII characters with markup, to show how the chart renders it.
    solo.name = "\u05E4\u05E8\u05D5\u05D9\u05E7\u05D8 <b>Solo</b> & Co";
    solo.colorHex = "#34C759";
    one.projects = {solo};
    one.dailyByProject = {{DayKey::string(c.now, c.calendar), {{"solo", 5400}}}};
    sheet->add(new ReportSection("Each Day", stack(c, one, Period::week, false)));
    // A default ReportData has no projects and no days: the empty period.
    sheet->add(new ReportSection("Each Day", stack(c, ReportData{}, Period::week, false)));
    sheet->add(new ReportSection("Each Week", stack(c, manyProjects(c), Period::month, false, 160)));
    sheet->finish();
    return Shot{std::move(sheet), {900, 1000}, {}};
});

Shot appShot(Context& c, AppChartStyle style) {
    // Set on the shared preferences before the charts are built. It stays set for any shot that
    // runs later in the same Context.
    c.preferences.set(UIPreferences::appChartStyle, style);
    auto sheet = std::make_unique<Sheet>();
    auto* week = new AppUsageChart(c.preferences);
    week->setUsage(load(c, Period::week).appUsage);
    sheet->add(week);
    std::vector<AppUsage> many;
    // Usage falls as 9000 / (i + 1): 9000, 4500, 3000 seconds and so on. Indexes 1 to 4 carry a
    // very long name, markup, a name equal to "Other apps" and a longer real-looking name.
    for (int i = 0; i < 500; ++i) {
        many.push_back({"org.example.app" + std::to_string(i),
                        i == 1   ? std::string(5000, 'N')
                        : i == 2 ? "\u05D3\u05D5\u05D0\u05E8 <b>Mail</b> & Co"
                        : i == 3 ? "Other apps"
                        : i == 4 ? "Chromium Web Browser"
                                 : "App " + std::to_string(i),
                        9000.0 / (i + 1)});
    }
    auto* crowded = new AppUsageChart(c.preferences);
    crowded->setUsage(many);
    sheet->add(crowded);
    // Never given usage, so it shows the chart's empty state.
    sheet->add(new AppUsageChart(c.preferences));
    sheet->finish();
    return Shot{std::move(sheet), {700, 820}, {}};
}

const Registrar appBars("reports-blocks-app-bars", [](Context& c) {
    return appShot(c, AppChartStyle::bars);
});
const Registrar appDonut("reports-blocks-app-donut", [](Context& c) {
    return appShot(c, AppChartStyle::donut);
});

Shot hourlyShot(Context& c, HourlyGrouping grouping, bool table) {
    c.preferences.set(UIPreferences::hourlyGrouping, grouping);
    auto sheet = std::make_unique<Sheet>();
    for (Period period : {Period::day, Period::week}) {
        const ReportData data = load(c, period);
        // Each chart reads the grouping just set from c.preferences.
        auto* chart = new HourlyChart(period == Period::day ? "By Hour" : "By Hour of Day", c.preferences);
        chart->setData(HourlyChartData::views(
            HourlyInput::of(data.hourlyByProject, data.hourlyByApp, data.appUsage),
            ProjectSeries(data.projects), c.calendar));
        if (table) chart->chart()->wrapper()->toggleButton()->click();
        sheet->add(chart);
    }
    auto* empty = new HourlyChart("By Hour", c.preferences);
    // Every input is empty, for the chart's empty state.
    empty->setData(HourlyChartData::views({}, {}, c.calendar));
    sheet->add(empty);
    sheet->finish();
    return Shot{std::move(sheet), {800, 1000}, {}};
}

const Registrar hourlyProjects("reports-blocks-hourly-projects", [](Context& c) {
    return hourlyShot(c, HourlyGrouping::project, false);
});
const Registrar hourlyApps("reports-blocks-hourly-apps", [](Context& c) {
    return hourlyShot(c, HourlyGrouping::app, false);
});
const Registrar hourlyTable("reports-blocks-hourly-table", [](Context& c) {
    return hourlyShot(c, HourlyGrouping::app, true);
});

// Cells cover the whole year containing c.now. The daily map is keyed by DayKey strings, and days
// without a key get no time.
YearHeatmap* yearHeatmap(Context& c, const std::map<std::string, double>& daily) {
    auto* heatmap = new YearHeatmap;
    heatmap->setCells(HeatmapLayout::cells(interval(c, Period::year), daily, c.calendar), c.calendar);
    return heatmap;
}

MonthHeatmap* monthHeatmap(Context& c, const std::map<std::string, double>& daily) {
    auto* heatmap = new MonthHeatmap;
    heatmap->setCells(HeatmapLayout::cells(interval(c, Period::month), daily, c.calendar), c.calendar);
    return heatmap;
}

const Registrar heatmaps("reports-blocks-heatmaps", [](Context& c) {
    auto sheet = std::make_unique<Sheet>();
    // The fixture's year, and a year with every level spread over its days.
    sheet->add(new ReportSection("Each Day", yearHeatmap(c, load(c, Period::year).daily())));
    std::map<std::string, double> spread;
    int n = 0;
    for (Date day : c.calendar.starts(CalendarUnit::day, interval(c, Period::year))) {
        // Every seventh day stays absent. The others get (n * 37 % 100) * 300 seconds, e.g. n = 1
        // gives 11100 and n = 2 gives 22200, up to 29700. Days where the product is a multiple of
        // 100, such as n = 100, are stored as an explicit 0.
        if (n % 7 != 0) spread[DayKey::string(day, c.calendar)] = double((n * 37) % 100) * 300;
        ++n;
    }
    sheet->add(new ReportSection("Each Day", yearHeatmap(c, spread)));
    // A year with a single hour on today.
    sheet->add(new ReportSection("Each Day", yearHeatmap(c, {{DayKey::string(c.now, c.calendar), 3600}})));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The fixture's month and an empty month side by side, with equal stretch for equal widths.
    layout->addWidget(new ReportSection("Each Day", monthHeatmap(c, load(c, Period::month).daily())), 1);
    layout->addWidget(new ReportSection("Each Day", monthHeatmap(c, {})), 1);
    sheet->add(row);
    sheet->finish();
    return Shot{std::move(sheet), {900, 900}, {}};
});

const Registrar cards("reports-blocks-cards", [](Context&) {
    auto sheet = std::make_unique<Sheet>();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The cards cover: a value with a comparison line, one without, a long value, and a
    // 5000-character value whose second line mixes escaped non-ASCII characters with markup.
    layout->addWidget(new StatCard("Tracked", "38h 12m", QStringLiteral("+12% vs. last week")));
    layout->addWidget(new StatCard("Focused", "21h 40m"));
    layout->addWidget(new StatCard("Longest Stretch", "123h 45m 10s and then some more"));
    layout->addWidget(new StatCard("Top App", QString(5000, QChar(u'x')),
                                   QStringLiteral("\u05E9\u05DC\u05D5\u05DD <b>bold</b> & co")));
    sheet->add(row);
    sheet->finish();
    return Shot{std::move(sheet), {900, 160}, {}};
});

}  // namespace
}  // namespace kelto::shots
