/*
 * Tests the timeline's selection panel. TimelineSelectionSummary::of condenses selected segments
 * into a span, recorded time, app ids and a project label, and TimelineInspector renders such a
 * summary into widgets whose placement is checked by geometry. The widget tests resize and show
 * the inspector and pump the event loop before measuring, so positions come from a laid-out
 * window. The last test checks how project menu titles are indented.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "shell/kit/app_icon_view.h"
#include "shell/kit/elided_label.h"

#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/timeline/timeline_inspector.h"
#include "mainwindow/timeline/project_menu_items.h"

namespace kelto {
namespace {

using testing::DayClock;
using testing::segment;
using Label = TimelineSelectionSummary::ProjectLabel;

const DayClock day{Calendar("Europe/Berlin"), 2024, 5, 14};

TEST(TimelineSelectionSummary, TimeRecordedAppsAndProject) {
    Project client;
    client.id = "p1";
    client.name = "Client";
    const std::map<std::string, Project> projects = {{"p1", client}};
    // The span runs from the earliest start to the latest end, and with no segments both ends
    // equal the given now, 12:00. Recorded time sums the segments: 10 + 5 minutes gives 900 s for
    // the far-apart pair, not its 6 h 5 min span. One known project labels the summary as project,
    // a project mixed with unassigned time gives several, and an id missing from the map counts as
    // unassigned.
    struct Case {
        const char* what;
        std::vector<TimelineSegment> segments;
        Date start, end;
        double recorded;
        std::size_t apps;
        Label label;
    } cases[] = {
        {"nothing", {}, day.at(12), day.at(12), 0, 0, Label::unassigned},
        {"one", {segment("a", "Mail", day.at(9), day.at(9, 30))}, day.at(9), day.at(9, 30), 1800, 1,
         Label::unassigned},
        {"far apart",
         {segment("a", "Mail", day.at(9), day.at(9, 10), "p1"),
          segment("b", "Mail", day.at(15), day.at(15, 5), "p1")},
         day.at(9), day.at(15, 5), 900, 1, Label::project},
        {"a project and unassigned time",
         {segment("a", "Mail", day.at(9), day.at(9, 10), "p1"), segment("b", "Web", day.at(8), day.at(8, 5))},
         day.at(8), day.at(9, 10), 900, 2, Label::several},
        {"a project that is gone", {segment("a", "Mail", day.at(9), day.at(9, 10), "gone")}, day.at(9),
         day.at(9, 10), 600, 1, Label::unassigned},
    };
    for (const auto& c : cases) {
        auto summary = TimelineSelectionSummary::of(c.segments, projects, day.at(12));
        EXPECT_EQ(summary.start, c.start) << c.what;
        EXPECT_EQ(summary.end, c.end) << c.what;
        EXPECT_EQ(summary.recorded, c.recorded) << c.what;
        EXPECT_EQ(summary.appIDs.size(), c.apps) << c.what;
        EXPECT_EQ(summary.projectLabel, c.label) << c.what;
        // Only the project label carries a Project value.
        EXPECT_EQ(summary.project.has_value(), c.label == Label::project) << c.what;
    }
}

TEST(TimelineInspector, TheIconsOfSeveralAppsOverlap) {
    TimelineInspector inspector;
    TimelineSelectionSummary summary;
    summary.segmentCount = 7;
    // There are seven distinct app ids, of which four icons are expected to show.
    summary.appIDs = {"a", "b", "c", "d", "e", "f", "g"};
    inspector.resize(320, 600);
    inspector.render(summary);
    inspector.show();
    EXPECT_EQ(inspector.headingText().toStdString(), "7 segments from 7 apps");
    std::vector<kit::AppIconView*> shown;
    for (auto* icon : inspector.findChildren<kit::AppIconView*>()) {
        if (icon->isVisibleTo(&inspector)) shown.push_back(icon);
    }
    ASSERT_EQ(shown.size(), 4u);
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // Each icon starts 22 pixels after its left neighbour and their rectangles intersect, so
        // the row is drawn as an overlapping stack.
        EXPECT_EQ(shown[i]->x() - shown[i - 1]->x(), 28 - 6);
        EXPECT_TRUE(shown[i]->geometry().intersects(shown[i - 1]->geometry()));
    }
}

TEST(TimelineInspector, ControlsStayInViewWhateverTheNamesLength) {
    Project huge;
    huge.id = "p1";
    // The ten-thousand-character names must not push the layout past the 320-pixel width.
    huge.name = std::string(10'000, 'W');
    const std::map<std::string, Project> projects = {{"p1", huge}};
    auto s = segment("a", std::string(10'000, 'M'), day.at(9), day.at(9, 30), "p1");
    TimelineInspector inspector;
    inspector.resize(320, 600);
    inspector.show();
    inspector.render(TimelineSelectionSummary::of({s}, projects, day.at(12)));
    // This lets queued layout work run, so the geometry read below is the settled one.
    QCoreApplication::processEvents();
    // The full project name is kept; only the drawn text may be shortened.
    EXPECT_EQ(inspector.projectText().size(), 10'000);
    const QRect view = inspector.rect();
    const auto buttons = inspector.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* button : buttons) {
        const QRect at(button->mapTo(&inspector, QPoint(0, 0)), button->size());
        EXPECT_TRUE(view.contains(at)) << button->text().toStdString();
    }
    // Every visible descendant widget must end at or before the view's right edge, whatever its
    // class.
    for (QWidget* label : inspector.findChildren<QWidget*>()) {
        if (!label->isVisibleTo(&inspector)) continue;
        EXPECT_LE(label->mapTo(&inspector, QPoint(label->width(), 0)).x(), view.width())
            << label->metaObject()->className();
    }
}

TEST(TimelineInspector, TheProjectRowShowsTheProjectsNameBesideItsDot) {
    Project client;
    client.id = "p1";
    client.name = "Client";
    const std::map<std::string, Project> projects = {{"p1", client}};
    TimelineInspector inspector;
    inspector.resize(320, 600);
    inspector.show();
    inspector.render(TimelineSelectionSummary::of({segment("a", "Mail", day.at(9), day.at(9, 30), "p1")},
                                                  projects, day.at(12)));
    QCoreApplication::processEvents();
    const auto labels = inspector.findChildren<kit::ElidedLabel*>();
    const auto name = std::find_if(labels.begin(), labels.end(),
                                   [](auto* label) { return label->fullText() == "Client"; });
    ASSERT_NE(name, labels.end());
    EXPECT_TRUE((*name)->isVisibleTo(&inspector));
    EXPECT_EQ((*name)->text().toStdString(), "Client");
    // Because the label is at least as wide as its size hint, the name shows without eliding.
    EXPECT_GE((*name)->width(), (*name)->sizeHint().width());
}

TEST(ProjectMenuItems, FourSpacesPerLevel) {
    IndentedProject deep{Project{}, 2};
    deep.project.name = "Docs";
    // Depth 2 indents by eight spaces, and depth 0 adds none.
    EXPECT_EQ(ProjectMenuItems::title(deep), "        Docs");
    deep.depth = 0;
    EXPECT_EQ(ProjectMenuItems::title(deep), "Docs");
}

}  // namespace
}  // namespace kelto
