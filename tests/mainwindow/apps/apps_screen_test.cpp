/*
 * Drives the apps screen widget against the test database, with a fake workspace. The tests check
 * the order in which the list and the detail appear, selection by mouse click, the filter, and
 * deleting through the row menu and its confirming dialog. They also check the selected row's
 * sparkline colour, the trend chart's table mode across period and app changes, the detail view
 * building rows only for open groups, and the empty state. Each test waits with qWaitFor because
 * loading runs on the pool.
 */
#include "mainwindow/apps/apps_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "mainwindow/apps/app_detail_view.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/trend_chart.h"
#include "mainwindow/screen_database.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/bar_chart.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/dialog_presenter.h"
#include "support/event_watch.h"

namespace kelto {
namespace {

// Every screen and detail view in these tests takes this fake workspace.
class AppsScreenTest : public testing::ScreenDatabase {
protected:
    platform::FakeWorkspace workspace;
};

TEST_F(AppsScreenTest, ListsAppsShowsTheSelectedOnesDetailAndDeletesAfterConfirming) {
    addApp("tag", "<b>x</b>");
    addSegment("t1", "tag", calendar.date(2024, 5, 14, 9), 3600, ContextType::url,
               "https://a.example/", std::nullopt, "a.example");
    addSegment("r1", "rd", calendar.date(2024, 5, 14, 11), 600);
    AppsScreen screen(*database, workspace, environment(), {Period::day, now});
    // The list's first rows paint before the chosen app's detail is built.
    std::optional<bool> detailAtFirstRows;
    // The callback runs on each paint event of the list's viewport; only the first paint with rows
    // sets the flag.
    testing::RunOnEvent firstRows(screen.list()->viewport(), QEvent::Paint, [&] {
        if (!detailAtFirstRows && screen.list()->model()->rowCount() > 0) {
            detailAtFirstRows = screen.detail() != nullptr;
        }
    });
    screen.resize(1000, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.detail() != nullptr; }, 10000));
    EXPECT_EQ(detailAtFirstRows, std::optional(false));
    EXPECT_EQ(screen.shownList(), screen.list());
    ASSERT_EQ(screen.list()->model()->rowCount(), 2);
    // The tag app's 3600 s put it above rd's 600 s. Its name comes back as the literal text
    // "<b>x</b>".
    EXPECT_EQ(screen.list()->model()->index(0, 0).data().toString(), "<b>x</b>");
    EXPECT_EQ(screen.shownDetail(), screen.detail());
    // The tag app's single URL segment yields one item row in its detail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.detail()->shownItemRows() == 1; }, 10000));

    // Another row makes a fresh detail.
    QTest::mouseClick(screen.list()->viewport(), Qt::LeftButton, {},
                      screen.list()->visualRect(screen.list()->model()->index(1, 0)).center());
    // A click on the second row selects rd and builds a fresh detail for it.
    EXPECT_EQ(screen.model().state().selectedAppID, "rd");
    ASSERT_TRUE(screen.detail());
    EXPECT_EQ(screen.detail()->model().state().app.appID, "rd");

    QTest::keyClicks(screen.filter(), "zzz");
    // rd is selected, so it stays as the one row although "zzz" matches no name.
    EXPECT_EQ(screen.list()->model()->rowCount(), 1) << "the selected app stays listed";
    // The filter runs on the pool: the line follows once the whole text's result is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.detail()->model().state().shownSearch == "zzz"; }, 10000));
    EXPECT_TRUE(screen.detail()->emptyLine()->isVisible());
    // The search is wrapped in U+2068 and U+2069, the Unicode first-strong and pop directional
    // isolate marks, so its direction does not mix with the sentence's.
    EXPECT_EQ(screen.detail()->emptyLine()->text(), QString::fromUtf8("Nothing matches “\u2068zzz\u2069”."));
    screen.filter()->clear();

    // The row menu has three actions, with Assign first and delete third. Triggering delete opens
    // exactly one dialog, and answering it with true confirms the delete.
    auto menu = screen.rowMenu(screen.model().state().rows[0].app);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Assign to Project");
    menu->actions()[2]->trigger();
    ASSERT_EQ(kit::DialogPresenter::openDialogs().size(), 1u);
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model().state().rows.size() == 1; }, 10000));
    EXPECT_FALSE(screen.model().state().appToDelete);
}

// Twelve hourly segments of one hour fill the first 12 bars of the one app's day sparkline, and
// the row is selected once loaded.
TEST_F(AppsScreenTest, TheSelectedRowsSparklineIsDrawnInTheSelectionsTextColour) {
    for (int hour = 0; hour < 12; ++hour) {
        addSegment("s" + std::to_string(hour), "mail", calendar.date(2024, 5, 14, hour), 3600);
    }
    AppsScreen screen(*database, workspace, environment(), {Period::day, now});
    screen.resize(1000, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.list()->model()->rowCount() == 1; }, 10000));
    const QModelIndex row = screen.list()->model()->index(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.list()->selectionModel()->isSelected(row); }, 10000));

    const QImage image = screen.list()->viewport()->grab().toImage();
    const QRect rect = screen.list()->visualRect(row);
    const QPalette palette = screen.list()->palette();
    // The bars: the selection's text colour at 0.7 over the selection's fill.
    const QColor fill = image.pixelColor(rect.center().x(), rect.top() + 1);
    const QColor ink = palette.color(QPalette::HighlightedText);
    // Blends one channel: 0.7 of the highlighted-text colour over 0.3 of the fill. For example,
    // white ink over a fill of 0 gives 178.5, or 0.7 after dividing by 255.
    auto mix = [](int over, int under) { return over * 0.7 + under * 0.3; };
    const QColor bar = QColor::fromRgbF(float(mix(ink.red(), fill.red()) / 255),
                                        float(mix(ink.green(), fill.green()) / 255),
                                        float(mix(ink.blue(), fill.blue()) / 255));
    int barPixels = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts pixels within 2 of the expected bar colour on each channel, allowing for
            // rounding in the blend.
            if (std::abs(c.red() - bar.red()) <= 2 && std::abs(c.green() - bar.green()) <= 2 &&
                std::abs(c.blue() - bar.blue()) <= 2) {
                ++barPixels;
            }
        }
    }
    // The bar colour must differ from the fill, or the count would be counting background pixels.
    EXPECT_NE(fill.rgb(), bar.rgb());
    EXPECT_GE(barPixels, 100);
}

// The day's chart has 24 bars.
TEST_F(AppsScreenTest, TheTrendStaysATableAcrossAPeriodChangeAndAnotherAppShowsItsChart) {
    addSegment("t1", "tag", calendar.date(2024, 5, 14, 9), 7200);
    addSegment("r1", "rd", calendar.date(2024, 5, 14, 11), 600);
    AppsScreen screen(*database, workspace, environment(), {Period::day, now});
    screen.resize(1000, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.detail() != nullptr; }, 10000));
    TrendChart* trend = screen.detail()->trend();
    // The 7200 s segment starting at 9:00 is split over hours 9 and 10, so row 9 reads "1h 00m".
    // With two one-hour bars, the scale is in minutes.
    ASSERT_TRUE(QTest::qWaitFor([&] { const auto& rows = trend->chartData().table.rows;
        return rows.size() == 24 && rows[9][1] == "1h 00m"; }, 10000));
    EXPECT_EQ(trend->chartData().bars.size(), 24u);
    EXPECT_TRUE(trend->chartData().scale.usesMinutes) << "two bars of one hour each";
    EXPECT_EQ(trend->bars()->accessibleName(), "Time per hour");
    // Switches the trend to its table, which the period change below must keep.
    QTest::mouseClick(trend->wrapper()->toggleButton(), Qt::LeftButton);
    ASSERT_TRUE(trend->wrapper()->showsTable());

    // Changing to the week keeps the same TrendChart object in table mode and gives 7 bars. Its 2
    // h on one day no longer uses a minute scale.
    screen.setSelection({Period::week, now});
    ASSERT_TRUE(QTest::qWaitFor([&] { return trend->chartData().bars.size() == 7; }, 10000));
    EXPECT_EQ(screen.detail()->trend(), trend);
    EXPECT_TRUE(trend->wrapper()->showsTable());
    EXPECT_FALSE(trend->chartData().scale.usesMinutes);
    EXPECT_EQ(trend->chartData().table.columns, (QStringList{"Day", "Time"}));

    // Selecting another app builds a detail whose trend starts as a chart again.
    QTest::mouseClick(screen.list()->viewport(), Qt::LeftButton, {},
                      screen.list()->visualRect(screen.list()->model()->index(1, 0)).center());
    ASSERT_EQ(screen.detail()->model().state().app.appID, "rd");
    EXPECT_FALSE(screen.detail()->trend()->wrapper()->showsTable());
}

// Each site's pages last 60 minus the site number seconds, so site 0 has the most time. The pages
// start a minute apart from 8:00.
TEST_F(AppsScreenTest, TheDetailBuildsRowsOnlyForOpenGroupsAndAllOfThem) {
    // Five sites of twelve pages: the first three sites open, the others closed.
    for (int site = 0; site < 5; ++site) {
        const std::string domain = "site" + std::to_string(site) + ".example";
        for (int page = 0; page < 12; ++page) {
            const std::string id = "s" + std::to_string(site) + "p" + std::to_string(page);
            addSegment(id, "browser", calendar.date(2024, 5, 14, 8) + (site * 12 + page) * 60.0,
                       60 - site, ContextType::url, "https://" + domain + "/" + id, std::nullopt,
                       domain);
        }
    }
    // The detail is built directly for the browser app with 3600 s, a day period and an empty
    // search.
    AppDetailView detail(*database, {"browser", "browser", 3600}, 3600, {Period::day, now}, "",
                         workspace, environment());
    detail.resize(800, 600);
    detail.show();
    const auto& state = detail.model().state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.groups.size() == 5 && !detail.buildingRows(); },
                                10000));
    // Only the three open groups are built: 3 × 12 = 36 item rows.
    EXPECT_EQ(detail.shownItemRows(), 3 * 12);

    // Opening the fourth group adds its 12 rows once building ends, for 48 in all.
    detail.model().setExpanded(state.groups[3].group.id(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detail.buildingRows(); }, 10000));
    EXPECT_EQ(detail.shownItemRows(), 4 * 12);
}

// With no activity, a progress indicator shows before loading ends, and after that the no-apps and
// no-selection views show.
TEST_F(AppsScreenTest, AnEmptyPeriodShowsNoAppsAndNoSelection) {
    AppsScreen screen(*database, workspace, environment(), {Period::week, now});
    screen.show();
    EXPECT_NE(screen.shownList(), screen.noApps()) << "a progress indicator first";
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model().state().data.isLoaded; }, 10000));
    EXPECT_EQ(screen.shownList(), screen.noApps());
    EXPECT_EQ(screen.shownDetail(), screen.noSelection());
}

}  // namespace
}  // namespace kelto
