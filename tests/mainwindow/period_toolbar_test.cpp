/*
 * Tests that the period toolbar's segmented picker follows the model and drives it: the selected
 * segment matches the model's period, a click sets that period, and only the chosen segment is
 * painted in the palette's highlight colour. The fixture builds a model and a toolbar over a
 * Berlin calendar, with the toolbar wired to both.
 */
#include "mainwindow/period_toolbar.h"

#include <QImage>
#include <QPalette>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/main_window_model.h"
#include "shell/kit/segmented_control.h"

namespace kelto {
namespace {

class PeriodToolbarTest : public ::testing::Test {
protected:
    Calendar calendar{"Europe/Berlin", "en_US"};
    Date now = calendar.date(2026, 12, 15, 12);
    // The environment closures read now and calendar on each call, which is why both are declared
    // above the model.
    MainWindowModel model{kit::Environment{[this] { return now; }, [this] { return calendar; }}};
    QToolBar toolbar;
    // Built over the model and toolbar, so it must be declared after them.
    PeriodToolbar bar{model, toolbar};

    kit::SegmentedControl& picker() { return *bar.picker(); }
};

// The segments whose face is filled with the palette's accent colour.
std::vector<int> accentSegments(kit::SegmentedControl& control) {
    // Renders the control into an image so each segment's painted colour can be sampled.
    const QImage image = control.grab().toImage();
    const QColor accent = control.palette().color(QPalette::Highlight);
    std::vector<int> filled;
    // The loop ends at the first index where segment returns null.
    for (int i = 0; control.segment(i); ++i) {
        // Inside the border, clear of the text.
        const QPoint face = control.segment(i)->geometry().topLeft() + QPoint(3, 3);
        // Only an exact match with the highlight colour counts as filled.
        if (image.pixelColor(face) == accent) filled.push_back(i);
    }
    return filled;
}

TEST_F(PeriodToolbarTest, TheChosenPeriodFollowsTheModelAndTheClicks) {
    // Reports is a section where the picker is used.
    model.setSection(SidebarItem::reports);
    ASSERT_EQ(picker().segment(0)->text(), "Day");
    ASSERT_EQ(picker().segment(3)->text(), "Year");

    struct Case {
        Period fromModel;
        Period clicked;
    } cases[] = {{Period::week, Period::month}, {Period::year, Period::day},
                 {Period::day, Period::year}, {Period::month, Period::week}};
    for (const Case& c : cases) {
        model.setPeriod(c.fromModel);
        EXPECT_EQ(picker().selectedIndex(), static_cast<int>(c.fromModel));
        QTest::mouseClick(picker().segment(static_cast<int>(c.clicked)), Qt::LeftButton);
        EXPECT_EQ(model.selection().period, c.clicked);
        EXPECT_EQ(picker().selectedIndex(), static_cast<int>(c.clicked));
    }
}

TEST_F(PeriodToolbarTest, OnlyTheChosenPeriodIsInTheAccentColourInLightAndDark) {
    model.setSection(SidebarItem::reports);
    model.setPeriod(Period::month);
    QPalette light;
    light.setColor(QPalette::Button, QColor(240, 240, 240));
    light.setColor(QPalette::Highlight, QColor(48, 140, 198));
    QPalette dark;
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    for (const QPalette& palette : {light, dark}) {
        picker().setPalette(palette);
        // Lays the segments out again after the palette change, before the grab samples them.
        picker().adjustSize();
        EXPECT_EQ(accentSegments(picker()), std::vector<int>{static_cast<int>(Period::month)});
    }
}

}  // namespace
}  // namespace kelto
