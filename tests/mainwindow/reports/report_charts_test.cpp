/*
 * Drives the report widgets through Qt's test helpers and accessibility interfaces, checking
 * painted data, accessible text and layout geometry rather than pixels. It covers the project
 * stack chart with its table view, the app usage chart and its bars, the hourly chart's grouping
 * control, and the month and year heatmaps. Charts built over one kit::Preferences share their
 * style and grouping choices, so a control clicked in one chart must redraw the others. The icon
 * test swaps the process-wide icon source, so it must wait for the icon reader and clear the
 * source before it returns.
 */
#include <QFontMetricsF>
#include <QLabel>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/reports/app_usage_chart.h"
#include "mainwindow/reports/chart_table.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/hourly_chart.h"
#include "mainwindow/reports/month_heatmap.h"
#include "mainwindow/reports/year_heatmap.h"
#include "mainwindow/reports/stacked_chart.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/report_fixture.h"
#include "shell/kit/bar_chart.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/colors.h"
#include "shell/kit/donut_chart.h"
#include "shell/kit/preferences.h"
#include "shell/kit/segmented_control.h"
#include "shell/kit/text_style.h"
#include "shell/ui_preferences.h"
#include "platform/fake/fake_application_icons.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/background_pool.h"
#include "support/event_watch.h"

#include <QScrollBar>
#include <QThreadPool>
#include <QWheelEvent>

namespace kelto {
namespace {

using testing::project;

TEST(ProjectStackChart, PaintsTheWeekWithItsLegendBelowAndReadsAsATable) {
    // en_GB weeks start on Monday, and the interval's end is exclusive, so the week has seven
    // days.
    const Calendar calendar("Europe/Berlin", "en_GB");
    const DateInterval week{calendar.date(2025, 12, 8), calendar.date(2025, 12, 15)};
    // The test expects none of the three colour texts to read as a colour, so every legend entry
    // falls back to the grey used for unassigned time.
    const ProjectSeries series({project("a", "Client", "#GGGGGG"), project("b", "Site", "0x0090FF"),
                                project("c", "<b>Docs</b> & \u05E9\u05DC\u05D5\u05DD", "")});
    ReportData data;
    // The first day holds "a" and "c". The third day holds unassigned time (no id) and one minute
    // for "b". The other days stay empty.
    data.dailyByProject = {{"2025-12-08", {{"a", 3600}, {"c", 1800}}},
                           {"2025-12-10", {{std::nullopt, 600}, {"b", 60}}}};
    ProjectStackChart chart;
    chart.setBuckets(projectBuckets(data, CalendarUnit::day, week, series, calendar),
                     CalendarUnit::day, week, series, calendar);
    chart.resize(500, 400);
    chart.show();

    // bars()->data() is what the chart was given to paint, so columns and legend can be checked
    // without reading pixels.
    const kit::BarChartData& painted = chart.bars()->data();
    ASSERT_EQ(painted.columns.size(), 7u);
    EXPECT_EQ(painted.columns[0].label, "Mon");
    // Monday's two segments are "a" and "c". Tuesday has no time, so it has no segments.
    EXPECT_EQ(painted.columns[0].segments.size(), 2u);
    EXPECT_TRUE(painted.columns[1].segments.empty());
    EXPECT_EQ(painted.valueTitle, "Minutes");
    // Colour texts that do not read give the unassigned grey, like unassigned time itself.
    ASSERT_EQ(painted.legend.size(), 4u);
    const QColor grey = kit::unassignedColor(chart.palette());
    for (const auto& item : painted.legend) EXPECT_EQ(item.color, grey) << item.label.toStdString();
    // The unassigned entry comes from the null id and sits after the three projects.
    EXPECT_EQ(painted.legend[3].label, "Unassigned");
    // The legend below the plot makes the height wanted for a width larger than the plot alone,
    // and the legend's rect starts at or below the plot's bottom.
    EXPECT_GT(chart.bars()->heightForWidth(500), chart.bars()->plotHeight());
    EXPECT_GE(chart.bars()->legendRect().top(), chart.bars()->plotHeight());

    // The toggle switches the wrapper to its table. The grid then reports one header row plus one
    // row per legend entry.
    QTest::mouseClick(chart.wrapper()->toggleButton(), Qt::LeftButton);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(chart.wrapper()->table()->grid());
    ASSERT_EQ(grid->childCount(), 1 + 4);
    // Only two days of the week carry time, hence "2 periods".
    EXPECT_EQ(chart.wrapper()->chart()->accessibleName(), "Time per project, 2 periods");
}

TEST(AppUsageChart, OneStyleForEveryChartAndAnEmptyPeriodKeepsTheControl) {
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences(defaults);
    // Both charts read one preferences object, so a style chosen in one chart appears in the
    // other.
    AppUsageChart first(preferences);
    AppUsageChart second(preferences);
    first.show();
    second.show();
    // With no usage set, the empty text shows, yet the style control stays visible.
    EXPECT_TRUE(first.emptyLabel()->isVisible());
    EXPECT_EQ(first.emptyLabel()->text(), "Nothing tracked in this period.");
    EXPECT_TRUE(first.styleControl()->isVisible());

    std::vector<AppUsage> usage;
    // Nine apps with totals of 3600, 3599 and so on down to 3592 seconds. The markup in the names
    // is expected back as literal text.
    for (int i = 0; i < 9; ++i) usage.push_back({"app" + std::to_string(i), "<b>App</b> " + std::to_string(i), 3600.0 - i});
    first.setUsage(usage);
    second.setUsage(usage);
    EXPECT_FALSE(first.emptyLabel()->isVisible());
    EXPECT_TRUE(first.bars()->isVisible());
    QAccessibleInterface* lines = QAccessible::queryAccessibleInterface(first.bars());
    // Eight lines: the seven largest apps and one line that gathers the rest.
    ASSERT_EQ(lines->childCount(), 8);
    // Each name sits between directional isolate marks, so a name's direction cannot reorder the
    // duration after it. 3600 s reads as "1h 00m".
    EXPECT_EQ(lines->child(0)->text(QAccessible::Name),
              QString::fromUtf8("\u2068<b>App</b> 0\u2069, 1h 00m"));
    // "Other apps" sums 3593 + 3592 = 7185 s, which is 119.75 minutes, shown as "1h 59m" because
    // the partial minute is dropped.
    EXPECT_EQ(lines->child(7)->text(QAccessible::Name),
              QString::fromUtf8("\u2068Other apps\u2069, 1h 59m"));

    // A stored text that names no style reads as bars.
    defaults.set("reports.appChartStyle", std::string("pie"));
    EXPECT_TRUE(first.bars()->isVisible());
    // Clicking the second segment stores donut in the shared preferences, and both charts switch
    // to it.
    QTest::mouseClick(first.styleControl()->segment(1), Qt::LeftButton);
    EXPECT_EQ(preferences.value(UIPreferences::appChartStyle), AppChartStyle::donut);
    for (AppUsageChart* chart : {&first, &second}) {
        EXPECT_TRUE(chart->donut()->isVisible());
        EXPECT_FALSE(chart->bars()->isVisible());
        EXPECT_EQ(chart->styleControl()->selectedIndex(), 1);
        ASSERT_EQ(chart->donut()->sectors().size(), 8u);
        EXPECT_EQ(chart->donut()->sectors()[0].color, kit::namedColor(kit::NamedColor::blue));
    }
}

TEST(AppUsageChart, TheBarsShowAnIconOnceItIsRead) {
    auto source = std::make_shared<platform::FakeApplicationIcons>();
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    source->images = {{"app.red", red}};
    // Icons come through a process-wide source, replaced here by a fake holding one red image. It
    // is reset at the end so later tests do not see it.
    kit::AppIcons::setSource(source);
    AppUsageBars bars;
    bars.setRows({AppChartRow{"app.red", "Red", 600, false}});
    bars.resize(400, 40);
    int paints = 0;
    // Counts every Paint event the bars receive.
    testing::RunOnEvent counted(&bars, QEvent::Paint, [&] { ++paints; });
    std::optional<int> paintsAtLoad;
    // Records the paint count when the red icon's load first arrives. Later loads do not overwrite
    // it.
    QObject::connect(&kit::AppIcons::loader(), &kit::AppIconLoader::loaded, &bars,
                     [&](const std::string& id) {
                         if (id == "app.red" && !paintsAtLoad) paintsAtLoad = paints;
                     });
    bars.show();
    // The first paint asks for the icon; its read ends off this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsAtLoad.has_value(); }, 5000));
    // At least one paint happened before the load, which shows that painting is what asked for the
    // icon.
    EXPECT_GT(*paintsAtLoad, 0);
    // Once loaded, the bars paint again to show the icon.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > *paintsAtLoad; }, 1000));
    paints = 0;
    // A load for an id that is not among the rows must not repaint. processEvents flushes any
    // paint that would have been queued.
    emit kit::AppIcons::loader().loaded("app.other");
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 0) << "an app not shown repaints nothing";
    emit kit::AppIcons::loader().loaded("app.red");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 1000));
    // Waits for the reader's pending reads, so none is still running when the source is cleared.
    kit::AppIcons::reader().waitForDone();
    kit::AppIcons::setSource(nullptr);
}

TEST(AppUsageChart, TheBarsCutANameOnlyWhenTheWidthLeavesNoRoomForIt) {
    AppUsageBars bars;
    const QString name = QStringLiteral("Chromium Web Browser");
    bars.setRows({AppChartRow{"org.chromium.Chromium", name, 3600, false},
                  AppChartRow{"mail", QStringLiteral("Mail"), 600, false}});
    // Full width of the name in the body text style.
    const double needed = QFontMetricsF(kit::font(kit::TextStyle::body)).horizontalAdvance(name);
    // 120 is the narrowest name column, so this name must not fit in it.
    ASSERT_GT(needed, 120) << "the name must be wider than the narrowest column";
    bars.resize(700, 60);
    // At 700 wide the whole name fits.
    EXPECT_GE(bars.nameColumnWidth(), needed);
    // Narrow: the name is cut, and the bars keep at least as much as the names.
    bars.resize(260, 60);
    EXPECT_LT(bars.nameColumnWidth(), needed);
    // Even when cut, the column never goes below its narrowest width.
    EXPECT_GE(bars.nameColumnWidth(), 120);
    // Short names keep the column of its narrowest width.
    bars.setRows({AppChartRow{"mail", QStringLiteral("Mail"), 600, false}});
    bars.resize(700, 60);
    // With only "Mail", the column stays at 120 rather than shrinking to fit the name.
    EXPECT_EQ(bars.nameColumnWidth(), 120);
}

TEST(HourlyChart, GroupingControlRedrawsEveryHourlyChart) {
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences(defaults);
    // One hour, 9, with 600 s for project "p" and 600 s for the app "mail", labelled "Mail".
    const HourlyInput input = HourlyInput::of({{9, "p", 600}}, {{9, "mail", 600}},
                                              {{"mail", "Mail", 600}});
    const ProjectSeries series({project("p", "Client")});
    HourlyChart day("By Hour", preferences);
    HourlyChart week("By Hour of Day", preferences);
    // Both charts get the same views under a UTC calendar.
    for (HourlyChart* chart : {&day, &week}) chart->setData(HourlyChartData::views(input, series, Calendar("UTC", "en_US")));
    EXPECT_EQ(week.titleLabel()->text(), "By Hour of Day");
    EXPECT_EQ(day.groupingControl()->accessibleName(), "Colour By");
    // Grouping starts by project, so the first legend entry names the project.
    EXPECT_EQ(day.chart()->bars()->data().legend[0].label, "Client");

    QTest::mouseClick(day.groupingControl()->segment(1), Qt::LeftButton);
    // The second segment stores "app" under the shared key, and both charts redraw with apps.
    EXPECT_EQ(defaults.stringValue("reports.hourlyGrouping"), "app");
    for (HourlyChart* chart : {&day, &week}) {
        EXPECT_EQ(chart->groupingControl()->selectedIndex(), 1);
        EXPECT_EQ(chart->chart()->bars()->data().legend[0].label, "Mail");
        QAccessibleInterface* grid =
            QAccessible::queryAccessibleInterface(chart->chart()->wrapper()->table()->grid());
        // The table's header row lists its column titles, each wrapped in isolate marks.
        EXPECT_EQ(grid->child(0)->text(QAccessible::Name),
                  QString::fromUtf8("\u2068Hour\u2069, \u2068App\u2069, \u2068Time\u2069"));
    }
}

TEST(Heatmaps, ClicksKeysAndPressActionsSelectTheDay) {
    const Calendar calendar("America/New_York", "en_US");
    const Date start = calendar.date(2025, 10, 1);
    // October's cells, with time on the 2nd and the 3rd. The interval's end is exclusive.
    const auto cells = HeatmapLayout::cells({start, calendar.date(2025, 11, 1)},
                                            {{"2025-10-02", 3600}, {"2025-10-03", 900}}, calendar);
    MonthHeatmap month;
    YearHeatmap year;
    std::vector<Date> picked;
    // Both canvases share the cells and one callback, so `picked` records selections from either
    // canvas in order.
    for (HeatmapCanvas* canvas : {static_cast<HeatmapCanvas*>(&month), static_cast<HeatmapCanvas*>(year.grid())}) {
        canvas->setCells(cells, calendar);
        canvas->setOnSelectDay([&](Date d) { picked.push_back(d); });
    }
    month.resize(400, month.sizeHint().height());
    month.show();
    year.show();

    // Cell 1 is the second day of the month. In the year grid below, cell 2 is the third.
    QTest::mouseClick(&month, Qt::LeftButton, {}, month.cellRect(1).center().toPoint());
    QTest::mouseClick(year.grid(), Qt::LeftButton, {}, year.grid()->cellRect(2).center().toPoint());
    // Between the squares nothing is hit.
    QTest::mouseClick(year.grid(), Qt::LeftButton, {}, QPoint(1, 1));
    // Focus stays on the clicked day, so Right moves to the third and Space selects it, which puts
    // the third in the list twice.
    QTest::keyClick(&month, Qt::Key_Right);
    QTest::keyClick(&month, Qt::Key_Space);
    QAccessibleInterface* days = QAccessible::queryAccessibleInterface(year.grid());
    // One accessible child per day of the month.
    ASSERT_EQ(days->childCount(), 31);
    QAccessibleInterface* day = days->child(30);
    EXPECT_EQ(day->text(QAccessible::Name), "Fri, Oct 31: 0s");
    EXPECT_EQ(day->role(), QAccessible::Button);
    // The press action selects the day just as a click does, adding the 31st.
    day->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked, (std::vector<Date>{calendar.date(2025, 10, 2), calendar.date(2025, 10, 3),
                                         calendar.date(2025, 10, 3), calendar.date(2025, 10, 31)}));

    // Wednesday the 1st, weeks from Sunday: three empty places before it.
    EXPECT_NEAR(month.cellRect(0).left(), 3 * (month.cellRect(1).width() + MonthHeatmap::kSpacing), 0.01);
    // In the year grid, consecutive days share a column, each one 13 below the one before.
    EXPECT_EQ(year.grid()->cellRect(0).top(), year.grid()->cellRect(1).top() - 13);
}

TEST(Heatmaps, ANarrowYearScrollsToItsLastWeeksByWheelAndKeys) {
    const Calendar calendar("Europe/Berlin", "en_US");
    const auto cells = HeatmapLayout::cells({calendar.date(2024, 1, 1), calendar.date(2025, 1, 1)},
                                            {{"2024-12-20", 3600}}, calendar);
    YearHeatmap year;
    year.setCells(cells, calendar);
    // At 300 wide the grid cannot show the whole year's weeks, so a horizontal scrollbar appears.
    year.resize(300, year.height());
    year.show();
    // Waits until the window is shown, so the viewport has its size before the scroll range is
    // read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&year));
    QScrollBar* weeks = year.horizontalScrollBar();
    ASSERT_GT(weeks->maximum(), 0);

    // A mouse's wheel turns one way: down goes to later weeks, up back.
    auto turn = [&](int angle) {
        const QPointF at(year.viewport()->rect().center());
        // The wheel's y angle carries the turn; -120 is one notch down.
        QWheelEvent wheel(at, year.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(year.viewport(), &wheel);
        // Accepted means the year scrolled. An ignored event goes on to the parent.
        return wheel.isAccepted();
    };
    EXPECT_TRUE(turn(-120));
    const int afterOne = weeks->value();
    EXPECT_GT(afterOne, 0);
    EXPECT_TRUE(turn(120));
    EXPECT_EQ(weeks->value(), 0);
    // At the start there is nothing to go back to: the page around scrolls instead.
    EXPECT_FALSE(turn(120));

    // The keyboard's day stays in view: Right from the first day walks to the last week.
    year.grid()->setFocus();
    // Sixty presses are more than the year's weeks, so focus ends in the last column, and the
    // scroll follows it.
    for (int i = 0; i < 60; ++i) QTest::keyClick(year.grid(), Qt::Key_Right);
    EXPECT_EQ(weeks->value(), weeks->maximum());
    // The visible part of the grid, offset by the scroll value.
    const QRect shown(QPoint(weeks->value(), 0), year.viewport()->size());
    const QRectF last = year.grid()->cellRect(cells.size() - 1);
    EXPECT_TRUE(shown.intersects(last.toAlignedRect()));
}

TEST(Heatmaps, ShadesAndNumberColours) {
    QPalette palette;
    const QColor accent = palette.color(QPalette::Highlight);
    // Level 0 is compared by rgb, so it differs from the accent in colour, not only in alpha.
    EXPECT_NE(heatColor(0, palette).rgb(), accent.rgb());
    EXPECT_EQ(heatColor(4, palette), accent);
    // Levels above 4 draw the same as 4.
    EXPECT_EQ(heatColor(9, palette), heatColor(4, palette));
    // Levels in between fade the accent: alpha 0.3 at level 1 and 0.75 at level 3.
    EXPECT_NEAR(heatColor(1, palette).alphaF(), 0.3, 0.01);
    EXPECT_NEAR(heatColor(3, palette).alphaF(), 0.75, 0.01);
    for (std::int64_t level : {0, 1, 2}) {
        EXPECT_EQ(MonthHeatmap::numberColor(level, palette), palette.color(QPalette::WindowText));
    }
    // The darkest levels, 3 and 4, take white numbers; the lighter ones keep the window text
    // colour.
    for (std::int64_t level : {3, 4}) EXPECT_EQ(MonthHeatmap::numberColor(level, palette), QColor(Qt::white));

    YearHeatmapGrid empty;
    empty.setCells({}, Calendar("UTC", "en_US"));
    // An empty grid still counts one week, so its size hint keeps a width.
    EXPECT_EQ(empty.weekCount(), 1u);
    EXPECT_EQ(empty.sizeHint().width(), 16 + 13);
}

}  // namespace
}  // namespace kelto
