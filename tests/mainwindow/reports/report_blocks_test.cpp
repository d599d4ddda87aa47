/*
 * Exercises report widgets on screen. ChartWithTable swaps a chart for its ChartTable behind a
 * toggle button, and ChartTable sizes itself to its rows and exposes each row to accessibility.
 * StatCard shrinks or cuts its value to fit, and StatsStrip picks a column count and puts the
 * first card at the leading edge. ReportSection places a title, its content and an optional
 * accessory. Widgets are shown so that geometry and visibility reflect the real layout.
 */
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/reports/chart_table.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/report_section.h"
#include "mainwindow/reports/stat_card.h"
#include "mainwindow/reports/stats_strip.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// Each row has three cells to match the three headers: an index, a name and a duration.
std::vector<QStringList> rowsOf(int count) {
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i) rows.push_back({QString::number(i), "Kelto", "1h 05m"});
    return rows;
}

TEST(ChartWithTable, ToggleSwapsChartAndTableAndKeepsTheLinkInView) {
    auto* chart = new QWidget;
    chart->setMinimumHeight(180);
    ChartWithTable wrapper(chart);
    wrapper.setText({"Time per project, 3 periods", {"Period", "Project", "Time"}, rowsOf(40)});
    wrapper.resize(600, 400);
    wrapper.show();

    EXPECT_FALSE(wrapper.showsTable());
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(wrapper.toggleButton()->text(), "Show as Table");
    // The chart's accessible name is taken from the summary passed to setText.
    EXPECT_EQ(chart->accessibleName(), "Time per project, 3 periods");

    // Each click flips the view, and the button reads "Show as Table" under the chart and "Show
    // Chart" under the table.
    QTest::mouseClick(wrapper.toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(wrapper.showsTable());
    EXPECT_FALSE(chart->isVisible());
    EXPECT_TRUE(wrapper.table()->isVisible());
    EXPECT_EQ(wrapper.toggleButton()->text(), "Show Chart");
    // Forty rows scroll inside 220 points; the link stays below them.
    EXPECT_EQ(wrapper.table()->height(), ChartTable::kMaxHeight);
    // The grid wants more height than the limit, so the table holds it at the limit and scrolls.
    EXPECT_GT(wrapper.table()->grid()->sizeHint().height(), ChartTable::kMaxHeight);
    // The toggle sits below the table's bottom edge, so it stays reachable.
    EXPECT_GE(wrapper.toggleButton()->geometry().top(), wrapper.table()->geometry().bottom());

    // New data keeps the table shown.
    wrapper.setText({"Time per project, 0 periods", {"Period", "Project", "Time"}, {}});
    EXPECT_TRUE(wrapper.showsTable());
    QTest::mouseClick(wrapper.toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(wrapper.showsTable());
    EXPECT_EQ(wrapper.toggleButton()->text(), "Show as Table");
}

// A table is as tall as its grid's size hint until it reaches kMaxHeight; an empty table still
// shows its header and divider.
TEST(ChartTable, HeightFollowsRowsUpToTheLimit) {
    ChartTable empty;
    empty.setTable({"Hour", "Project", "Time"}, {});
    ChartTable three;
    three.setTable({"Hour", "Project", "Time"}, rowsOf(3));
    // Header and divider only: the area is as tall as that, no taller.
    EXPECT_EQ(empty.height(), empty.grid()->sizeHint().height());
    EXPECT_LT(empty.height(), three.height());
    EXPECT_LT(three.height(), ChartTable::kMaxHeight);
    EXPECT_EQ(three.height(), three.grid()->sizeHint().height());
}

// The header and each row are one accessible child each. A child's name joins its cells with ", ",
// and each cell is wrapped in U+2068 and U+2069 so mixed-direction text such as Hebrew stays in
// order. Markup like <b> is kept as plain text.
TEST(ChartTable, RowsAreOneAccessibleElementEachAndShortRowsAreKept) {
    ChartTable table;
    const QString longName = QString(5000, QChar(u'x'));
    table.setTable({"Period", "Project", "Time"},
                   {{"Mon, Mar 3", "<b>Client</b> & \u05E9\u05DC\u05D5\u05DD", "2h 00m"},
                    {"Tue, Mar 4", "1h"},
                    {"Wed, Mar 5", longName, "5m"}});
    table.resize(500, 200);
    table.show();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(table.grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 4);
    EXPECT_EQ(grid->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name),
              QString::fromUtf8("\u2068Period\u2069, \u2068Project\u2069, \u2068Time\u2069"));
    EXPECT_EQ(grid->child(1)->role(), QAccessible::Row);
    EXPECT_EQ(grid->child(1)->text(QAccessible::Name),
              QString::fromUtf8("\u2068Mon, Mar 3\u2069, \u2068<b>Client</b> & "
                                "\u05E9\u05DC\u05D5\u05DD\u2069, \u20682h 00m\u2069"));
    // A row with only two cells is kept with two cells, not padded to three.
    EXPECT_EQ(grid->child(2)->text(QAccessible::Name),
              QString::fromUtf8("\u2068Tue, Mar 4\u2069, \u20681h\u2069"));
    // The 5000-character name is shortened in the accessible name, which stays under 1000
    // characters.
    EXPECT_LT(grid->child(3)->text(QAccessible::Name).size(), 1000);
    // A very long name cannot push the time out of reach.
    EXPECT_LE(table.grid()->sizeHint().width(), 3 * ChartTableGrid::kMaxColumnWidth + 40);
    EXPECT_LT(grid->child(1)->rect().top(), grid->child(2)->rect().top());
}

// fitValue first lowers the point size, down to 70% of the start size, and cuts with an ellipsis
// only below that. At 80% of the natural width the 20-point font drops to 16; at 50% it stops at
// 14 and the text is cut.
TEST(StatCard, ValueShrinksToSeventyPercentBeforeItIsCut) {
    QFont font = kit::font(kit::TextStyle::title3, kit::Weight::semibold);
    font.setPointSizeF(20);
    const QString value = QStringLiteral("123h 45m");
    const double natural = QFontMetricsF(font).horizontalAdvance(value);

    auto fits = StatCard::fitValue(value, font, natural + 1);
    EXPECT_EQ(fits.text, value);
    EXPECT_DOUBLE_EQ(fits.font.pointSizeF(), 20);

    auto shrinks = StatCard::fitValue(value, font, natural * 0.8);
    EXPECT_EQ(shrinks.text, value);
    EXPECT_NEAR(shrinks.font.pointSizeF(), 16, 0.01);

    auto cut = StatCard::fitValue(value, font, natural * 0.5);
    EXPECT_NEAR(cut.font.pointSizeF(), 14, 0.01);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
}

// Cards with and without a detail line report the same height, so the cards of a strip line up. A
// card has no accessible children; its name joins title, value and detail, and dropping the detail
// removes that part.
TEST(StatCard, CardsWithAndWithoutDetailLineUpAndReadAsOneElement) {
    StatCard plain("Tracked", "5h 10m");
    StatCard detailed("Tracked", "5h 10m", QStringLiteral("+12% vs. last week"));
    EXPECT_EQ(plain.sizeHint().height(), detailed.sizeHint().height());

    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&detailed);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->childCount(), 0);
    EXPECT_EQ(card->text(QAccessible::Name),
              QString::fromUtf8("Tracked, \u20685h 10m\u2069, \u2068+12% vs. last week\u2069"));
    detailed.setDetail(std::nullopt);
    EXPECT_EQ(card->text(QAccessible::Name), QString::fromUtf8("Tracked, \u20685h 10m\u2069"));
}

// The column width is the needed width held between 125 and 250, and the count is the width
// divided by that, capped at the card count and never below 1. For example, 800 / 170 gives 4 and
// 800 / 250 gives 3.
TEST(StatsStrip, ColumnsMakeRoomForTheWidestCardBeforeItsValueIsCut) {
    struct Case {
        int width;
        int count;
        int needed;
        int columns;
    } cases[] = {
        {800, 5, 0, 5},      // short texts: as many 125-point columns as fit
        {800, 5, 170, 4},    // a time range needs 170: four columns
        {530, 5, 170, 3},
        {170, 5, 170, 1},
        {100, 5, 170, 1},    // no room even for one: one, and the value shrinks there
        {800, 5, 600, 3},    // a long name asks no more than 250 points
        {800, 2, 170, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatsStrip::columns(c.width, c.count, c.needed), c.columns)
            << c.width << " " << c.needed;
    }

    // The active range, as the day's report shows it, keeps its whole value.
    StatsStrip strip;
    strip.setCards({{"Tracked", "5h 10m", {}, {}},
                    {"Active", QString::fromUtf8("12:14\u202FAM\u201312:28\u202FPM"), "14m", {}},
                    {"Sessions", "12", {}, {}},
                    {"Apps", "7", {}, {}},
                    {"Projects", "3", {}, {}}});
    // The strip's height comes from heightForWidth, so the cards are laid out for a width of 700.
    strip.resize(700, strip.heightForWidth(700));
    StatCard* active = strip.cards()[1];
    EXPECT_GE(active->width(), active->neededWidth());
    // The active card is at least as wide as it needs, so fitting its value to its inner width,
    // less padding on both sides, keeps the whole text.
    const auto fitted = StatCard::fitValue(active->value(), active->valueFont(),
                                           active->width() - 2 * StatCard::kPadding);
    EXPECT_EQ(fitted.text, active->value());
}

// The first card stands at the leading edge: the right one in a right-to-left window.
TEST(StatsStrip, TheFirstCardLeads) {
    // Left to right, the first card starts at x 0; right to left, its right edge is at the strip's
    // last pixel.
    for (auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        StatsStrip strip;
        strip.setLayoutDirection(direction);
        strip.setCards({{"Tracked", "5h 10m", {}, {}}, {"Apps", "7", {}, {}}});
        strip.resize(600, strip.heightForWidth(600));
        strip.show();
        const QRect first = strip.cards()[0]->geometry();
        if (direction == Qt::LeftToRight) EXPECT_EQ(first.left(), 0);
        else EXPECT_EQ(first.right(), strip.width() - 1);
        EXPECT_FALSE(first.intersects(strip.cards()[1]->geometry()));
    }
}

// Content of a fixed 100 by 40 size is neither stretched nor centred: it sits at the padding, one
// spacing below the title.
TEST(ReportSection, SpansTheWidthAndKeepsNarrowContentTopLeading) {
    auto* content = new QWidget;
    content->setFixedSize(100, 40);
    ReportSection section("Time per App", content);
    section.resize(600, 300);
    section.show();
    EXPECT_EQ(section.titleLabel()->text(), "Time per App");
    // The title is shown as plain text, so a name that holds markup is not read as rich text.
    EXPECT_EQ(section.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(section.titleLabel()->geometry().left(), ReportSection::kPadding);
    EXPECT_EQ(content->geometry().topLeft(),
              QPoint(ReportSection::kPadding,
                     section.titleLabel()->geometry().bottom() + 1 + ReportSection::kSpacing));
    // A section built without an accessory returns null for it.
    EXPECT_EQ(section.accessory(), nullptr);

    auto* picker = new QPushButton("Bars");
    ReportSection withAccessory("By Hour", new QWidget, picker);
    withAccessory.resize(600, 200);
    withAccessory.show();
    // The accessory is aligned to the trailing edge, inside the padding.
    EXPECT_EQ(picker->geometry().right(), 600 - ReportSection::kPadding - 1);
}

}  // namespace
}  // namespace kelto
