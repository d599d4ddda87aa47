/*
 * Widget tests for TimelineCanvas and its TimelineLanes child, covering mouse and key selection,
 * context menus, Ctrl+wheel and pinch zoom, opening and key-driven scrolling, and accessibility.
 * The fixture shows a canvas of two blocks, "a" from 09:00 to 10:00 and "b" from 10:30 to 11:00.
 * Each action the canvas calls writes its arguments into fixture members. The tests act as the
 * host: they feed selections back with setInput themselves, and the setHourHeight handler does the
 * same for zoom. Click points and expected rects come from the lanes' current layout, so the tests
 * follow whatever geometry it produces.
 */
#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "mainwindow/timeline/hour_axis.h"
#include "mainwindow/timeline/timeline_block_view.h"
#include "mainwindow/timeline/timeline_lanes.h"
#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/timeline/timeline_selection_actions.h"

namespace kelto {
namespace {

using testing::DayClock;
using testing::event;
using testing::segment;

// The same fixed day as the layout tests. The fixture's clock runs ten days later, so this day is
// past.
const DayClock day{Calendar("Europe/Berlin"), 2024, 5, 14};

// The colour is fixed, and only the id and name matter to the menu tests.
Project project(std::string id, std::string name) {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.colorHex = "#3478F6";
    return p;
}

// Counts the key presses that reach a widget.
struct KeyCounter : QObject {
    int presses = 0;
    // Counts key presses and returns false, so each event still goes on to its target.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

// A canvas over two blocks whose actions write down what they were called with.
class TimelineCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        in.segments = {segment("a", "Mail", day.at(9), day.at(10)),
                       segment("b", "Web", day.at(10, 30), day.at(11))};
        in.day = day.interval();
        // The project choices must be in place before any block menu is built from them.
        selectionActions.setProjectChoices(choices);
        TimelineCanvas::Actions actions;
        // A null block means the click cleared the selection. extending is true for Ctrl or Shift
        // clicks.
        actions.select = [this](const TimelineBlock* block, bool extending) {
            selected = block ? std::optional(block->id()) : std::nullopt;
            extended = extending;
            ++selections;
        };
        actions.blockMenu = [this](QMenu& menu, const std::vector<std::string>& ids) {
            selectionActions.addTo(menu, ids);
        };
        actions.openLink = [this](const std::string& url) { opened = url; };
        // Mirrors a host: each requested height is recorded and fed back, so the next zoom step
        // starts from it.
        actions.setHourHeight = [this](double height) {
            heights.push_back(height);
            in.hourHeight = height;
            canvas.setInput(in);
        };
        canvas.setActions(actions);
        canvas.setInput(in);
        canvas.resize(900, 700);
        canvas.show();
        // Hit testing and scrolling need a laid-out, exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    // Returns a block's centre in lanes coordinates. An unknown id fails the test and returns the
    // origin so the test can still finish.
    QPoint centreOf(const std::string& id) const {
        for (const auto& b : canvas.lanes()->layout().blocks) {
            if (b.block.id() == id) return b.rect.center().toPoint();
        }
        ADD_FAILURE() << "no block " << id;
        return {};
    }

    TimelineCanvasInput in;
    std::vector<IndentedProject> choices = {{project("p1", "Client & Co"), 0},
                                            {project("p2", "Website"), 1}};
    // The ids assigned, plus the project id. A null project stands for "Let Rules Decide".
    std::optional<std::pair<std::vector<std::string>, std::optional<std::string>>> assigned;
    std::optional<std::vector<std::string>> removed;
    TimelineSelectionActions selectionActions{
        {.assign = [this](const std::vector<std::string>& ids,
                          const std::optional<std::string>& projectID) { assigned = {ids, projectID}; },
         .remove = [this](const std::vector<std::string>& ids) { removed = ids; }}};
    // The clock reads ten days after the shown day, and the calendar is the fixed one.
    TimelineCanvas canvas{kit::Environment{[] { return day.at(24 * 10); }, [] { return day.calendar; }}};
    std::optional<std::string> selected;
    bool extended = false;
    int selections = 0;
    std::optional<std::string> opened;
    std::vector<double> heights;
};

// A larger desktop font widens the hour axis rather than cutting a label's first digit: every
// label of the day fits beside the lanes, in a 12-hour and a 24-hour locale, and the lanes
// start after it.
TEST(TimelineLanesFont, EveryHourLabelIsWholeAtALargerFont) {
    // The application font is process-wide, so it is saved here and restored at the end for the
    // other tests.
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSizeF(original.pointSizeF() * 1.5);
    for (const char* locale : {"en_US", "de_DE"}) {
        const DayClock clock{Calendar("America/New_York", locale), 2024, 5, 14};
        for (const QFont& font : {original, larger}) {
            QApplication::setFont(font);
            TimelineLanes lanes{kit::Environment{[&] { return clock.at(24 * 10); },
                                                 [&] { return clock.calendar; }}};
            TimelineCanvasInput input;
            input.day = clock.interval();
            lanes.setInput(input);
            // The height of the minimum size hint is enough to lay out every hour of the day.
            lanes.resize(800, lanes.minimumSizeHint().height());
            const auto& layout = lanes.layout();
            const TimelineStyle style = TimelineStyle::from(lanes.palette());
            const QFontMetricsF digits(style.caption2Digits);
            for (const QString& label : HourAxis::labels(layout.range, clock.calendar)) {
                // Each label, measured in the caption2 digit font plus its trailing gap, must fit
                // the axis width.
                EXPECT_LE(digits.horizontalAdvance(label) + HourAxis::kTrailingGap,
                          layout.axis.width())
                    << locale << " " << font.pointSizeF() << " " << label.toStdString();
            }
            EXPECT_EQ(layout.lanesArea.left(), layout.axis.right());
            // A larger font may widen the axis, but it never narrows it below kAxisWidth.
            EXPECT_GE(layout.axis.width(), TimelineCanvasLayout::kAxisWidth);
        }
    }
    // Restores the original font so later tests lay out with it.
    QApplication::setFont(original);
}

TEST_F(TimelineCanvasTest, ClicksSelectBlocksAndClearOnEmptyLane) {
    QWidget* lanes = canvas.lanes();
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::NoModifier, centreOf("b"));
    EXPECT_EQ(selected, "b");
    EXPECT_FALSE(extended);
    // Ctrl+click extends the selection and still reports the clicked block.
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::ControlModifier, centreOf("a"));
    EXPECT_EQ(selected, "a");
    EXPECT_TRUE(extended);
    // Shift+click counts as extending too.
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::ShiftModifier, centreOf("a"));
    EXPECT_TRUE(extended);
    // Below the last block, in the lane.
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::NoModifier, centreOf("b") + QPoint(0, 60));
    EXPECT_EQ(selected, std::nullopt);
    // Four clicks made four select calls, the clearing one included.
    EXPECT_EQ(selections, 4);
    // The hour axis is no lane.
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::NoModifier, QPoint(20, centreOf("a").y()));
    // x = 20 lies in the hour axis, so no select call is made.
    EXPECT_EQ(selections, 4);
    // The hatched gap between the blocks covers the lane: a click on it keeps the selection.
    const auto& gaps = canvas.lanes()->layout().gaps;
    ASSERT_FALSE(gaps.empty());
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::NoModifier, gaps[0].rect.center().toPoint());
    EXPECT_EQ(selections, 4);
}

// The day being recorded opens with now in view, other days with their latest activity.
TEST_F(TimelineCanvasTest, ADayOpensWithNowOrItsLatestActivityInView) {
    struct Case {
        const char* what;
        Date now;
        Date focus;
        double hourHeight;
    } cases[] = {{"today", day.at(16), day.at(16), 180},
                 {"today, zoomed in", day.at(16, 40), day.at(16, 40), 1440},
                 {"a past day", day.at(24 * 10), day.at(11), 180}};
    for (const auto& c : cases) {
        TimelineCanvas shown{kit::Environment{[&] { return c.now; }, [] { return day.calendar; }}};
        auto zoomed = in;
        zoomed.hourHeight = c.hourHeight;
        shown.setInput(zoomed);
        shown.resize(900, 300);
        shown.show();
        QCoreApplication::processEvents();  // the first position is placed after the show
        QScrollBar* bar = shown.scrollArea()->verticalScrollBar();
        // Waits until the content is taller than the 300-pixel canvas, so there is something to
        // scroll.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000)) << c.what;
        const double focus = shown.lanes()->layout().y(c.focus);
        const int height = shown.scrollArea()->viewport()->height();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return bar->value() > 0 && focus > bar->value() && focus < bar->value() + height; },
            5000))
            << c.what << " at " << bar->value();
        // Once placed, it stays: the canvas never scrolls by itself.
        bar->setValue(bar->maximum() / 2);
        // Following the clock must leave the user's scroll position untouched.
        shown.followClock();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->maximum() / 2) << c.what;
    }
}

TEST_F(TimelineCanvasTest, KeysStepThroughBlocksAndLeaveOthersUnhandled) {
    QWidget* lanes = canvas.lanes();
    lanes->setFocus();
    // With nothing selected, Down selects the first block.
    QTest::keyClick(lanes, Qt::Key_Down);
    EXPECT_EQ(selected, "a");
    // The canvas keeps no selection of its own, so the test feeds "a" back for the next Down to
    // step from it.
    in.selectedSegmentIDs = {"a"};
    canvas.setInput(in);
    QTest::keyClick(lanes, Qt::Key_Down);
    EXPECT_EQ(selected, "b");
    QTest::keyClick(lanes, Qt::Key_Up);
    EXPECT_EQ(selected, "a");

    // Sends the event directly so its accepted flag can be read, which keyClick does not expose.
    auto accepted = [&](Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(lanes, &press);
        return press.isAccepted();
    };
    // Escape clears the selection with a null block and is accepted.
    EXPECT_TRUE(accepted(Qt::Key_Escape));
    EXPECT_EQ(selected, std::nullopt);
    // Unhandled keys stay unaccepted, so they can propagate to the parents.
    EXPECT_FALSE(accepted(Qt::Key_A));
    in.selectedSegmentIDs.clear();
    in.segments.clear();
    canvas.setInput(in);
    // With no blocks and no selection, Escape has nothing to do and is left unaccepted.
    EXPECT_FALSE(accepted(Qt::Key_Escape));
    // Without blocks the arrows go on to the scroll area, which scrolls.
    QScrollBar* bar = canvas.scrollArea()->verticalScrollBar();
    bar->setValue(bar->minimum());
    const int selectionsBefore = selections;
    QTest::keyClick(lanes, Qt::Key_Down);
    EXPECT_EQ(selections, selectionsBefore);
    // With no blocks, the arrow keys reach the scroll area and scroll it instead of selecting.
    EXPECT_GT(bar->value(), bar->minimum());
    KeyCounter counter;
    canvas.scrollArea()->viewport()->installEventFilter(&counter);
    QTest::keyClick(lanes, Qt::Key_Down);
    // The ignored key reaches the viewport exactly once, not twice.
    EXPECT_EQ(counter.presses, 1);
}

// The keys bring the block they select into view, its start first when it is taller than the
// view; a click selects where it is and scrolls nothing.
TEST_F(TimelineCanvasTest, TheKeysScrollTheBlockTheySelectIntoViewAndAClickDoesNot) {
    in.hourHeight = 1000;  // block "a" is taller than the view, "b" is not
    canvas.setInput(in);
    QCoreApplication::processEvents();  // the first scroll position is placed
    QScrollBar* bar = canvas.scrollArea()->verticalScrollBar();
    const int height = canvas.scrollArea()->viewport()->height();
    // The content must span more than one view for the scroll checks to mean anything.
    ASSERT_GT(bar->maximum(), height);
    auto rectOf = [&](const std::string& id) {
        for (const auto& b : canvas.lanes()->layout().blocks) {
            if (b.block.id() == id) return b.rect;
        }
        ADD_FAILURE() << "no block " << id;
        return QRectF();
    };
    // Whether a content y lies in the visible slice between the scroll value and scroll value plus
    // the view height.
    auto shown = [&](double y) { return y >= bar->value() && y <= bar->value() + height; };
    QWidget* lanes = canvas.lanes();
    lanes->setFocus();

    // Scrolled to the bottom, the top of "a" is out of view.
    bar->setValue(bar->maximum());
    ASSERT_FALSE(shown(rectOf("a").top()));
    QTest::keyClick(lanes, Qt::Key_Down);
    ASSERT_EQ(selected, "a");
    // Block "a" is taller than the view, so its start is brought in first.
    EXPECT_TRUE(shown(rectOf("a").top())) << bar->value();

    in.selectedSegmentIDs = {"a"};
    canvas.setInput(in);
    bar->setValue(bar->minimum());
    ASSERT_FALSE(shown(rectOf("b").bottom()));
    QTest::keyClick(lanes, Qt::Key_Down);
    ASSERT_EQ(selected, "b");
    // Block "b" fits, so both of its edges must end up in view.
    EXPECT_TRUE(shown(rectOf("b").top()) && shown(rectOf("b").bottom())) << bar->value();

    // Block "a" reaches into the top of the view; clicking there leaves the view as it is.
    bar->setValue(static_cast<int>(rectOf("a").bottom()) - 40);
    const int before = bar->value();
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::NoModifier,
                      QPoint(centreOf("a").x(), before + 20));
    ASSERT_EQ(selected, "a");
    EXPECT_EQ(bar->value(), before);
}

TEST_F(TimelineCanvasTest, ContextMenuActsOnTheBlockOrTheWholeSelection) {
    auto texts = [](QMenu* menu) {
        std::vector<std::string> out;
        for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "--" : a->text().toStdString());
        return out;
    };
    auto menu = canvas.lanes()->menuAt(centreOf("b"));
    ASSERT_TRUE(menu);
    // The trailing ellipsis marks Delete as an action that asks before acting.
    EXPECT_EQ(texts(menu.get()), (std::vector<std::string>{"Assign to Project", "--", "Delete\u2026"}));
    QMenu* assign = menu->actions()[0]->menu();
    ASSERT_TRUE(assign);
    EXPECT_EQ(texts(assign),
              (std::vector<std::string>{"\u2068Client && Co\u2069", "    \u2068Website\u2069", "--",
                                        "Let Rules Decide"}));
    // Entry 1 is Website, the child project p2, and it applies to the block under the pointer,
    // "b".
    assign->actions()[1]->trigger();
    ASSERT_TRUE(assigned);
    EXPECT_EQ(assigned->first, (std::vector<std::string>{"b"}));
    EXPECT_EQ(assigned->second, "p2");
    // Entry 3, after the separator, assigns no project.
    assign->actions()[3]->trigger();
    EXPECT_EQ(assigned->second, std::nullopt);

    // On a selected block the menu acts on every selected segment.
    in.selectedSegmentIDs = {"a", "b"};
    canvas.setInput(in);
    // With no project choices, the submenu shows a disabled placeholder in place of projects.
    selectionActions.setProjectChoices({});
    auto selectedMenu = canvas.lanes()->menuAt(centreOf("a"));
    EXPECT_EQ(texts(selectedMenu->actions()[0]->menu()),
              (std::vector<std::string>{"No projects yet", "--", "Let Rules Decide"}));
    EXPECT_FALSE(selectedMenu->actions()[0]->menu()->actions()[0]->isEnabled());
    // Entry 2, after the separator, is Delete, and it removes every selected id in order.
    selectedMenu->actions()[2]->trigger();
    EXPECT_EQ(removed, (std::vector<std::string>{"a", "b"}));
    // A point on the hour axis hits no block, so no menu is built.
    EXPECT_FALSE(canvas.lanes()->menuAt(QPointF(20, 20)));
}

TEST_F(TimelineCanvasTest, EventMenusOpenOnlyWebLinks) {
    in.showsCalendar = true;
    auto web = event("web", day.at(9), day.at(10));
    web.url = "https://meet.example.org/x";
    auto script = event("script", day.at(10, 30), day.at(11));
    // A non-web link is not offered: its event gets an empty menu.
    script.url = "javascript:alert(1)";
    in.events = {web, script};
    canvas.setInput(in);
    const auto& events = canvas.lanes()->layout().events;
    ASSERT_EQ(events.size(), 2u);
    auto menu = canvas.lanes()->menuAt(events[0].rect.center());
    // The menu for a web link holds just one action.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "Open Link");
    menu->actions()[0]->trigger();
    EXPECT_EQ(opened, "https://meet.example.org/x");
    EXPECT_TRUE(canvas.lanes()->menuAt(events[1].rect.center())->actions().isEmpty());
}

TEST_F(TimelineCanvasTest, CtrlWheelAndPinchZoomWithinBounds) {
    QWidget* viewport = canvas.scrollArea()->viewport();
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // A wheel at a fixed point in the viewport, sent straight to the lanes.
        QWheelEvent event(QPointF(300, 100), viewport->mapToGlobal(QPointF(300, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas.lanes(), &event);
    };
    // A plain wheel scrolls and never zooms.
    wheel(120, Qt::NoModifier);
    EXPECT_TRUE(heights.empty());
    wheel(120, Qt::ControlModifier);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_GT(heights.back(), 180);
    // Sixty zoom-in steps are more than enough to reach the 1440 ceiling, where the zoom stops.
    for (int i = 0; i < 60; ++i) wheel(120, Qt::ControlModifier);
    EXPECT_EQ(heights.back(), 1440);
    // Eighty zoom-out steps reach the 40 floor.
    for (int i = 0; i < 80; ++i) wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(heights.back(), 40);

    // Pinches: increments add up to the scale since the gesture began.
    auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2,
                                  QPointF(300, 100), QPointF(300, 100), QPointF(300, 100), value,
                                  QPointF(), 1);
        QCoreApplication::sendEvent(canvas.lanes(), &event);
    };
    // Resets the zoom to 180 and clears the wheel history before the pinches.
    in.hourHeight = 180;
    canvas.setInput(in);
    heights.clear();
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.005);  // under 1 %: not yet a pinch
    EXPECT_TRUE(heights.empty());
    // The increments add up to 0.005 + 0.495 = 0.5, a scale of 1.5, so 180 × 1.5 = 270.
    gesture(Qt::ZoomNativeGesture, 0.495);
    EXPECT_EQ(heights.back(), 270);
    // The total is now 10, a scale of 11, so 1980 is clamped to 1440.
    gesture(Qt::ZoomNativeGesture, 9.5);  // scale 11 from 180
    EXPECT_EQ(heights.back(), 1440);
    gesture(Qt::EndNativeGesture, 0);
    // The next pinch starts from where the last one left.
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, -0.5);
    // From 1440, a total of −0.5 gives a scale of 0.5, which is 720.
    EXPECT_EQ(heights.back(), 720);
    gesture(Qt::ZoomNativeGesture, -0.4);
    // A total of −0.9 gives a scale of 0.1, which is 144.
    EXPECT_DOUBLE_EQ(heights.back(), 144);
    gesture(Qt::EndNativeGesture, 0);
}

TEST_F(TimelineCanvasTest, ZoomKeepsTheMiddleOrThePointInTimeUnderThePointer) {
    in.hourHeight = 600;
    canvas.setInput(in);
    QCoreApplication::processEvents();  // the first scroll position is placed
    QScrollBar* bar = canvas.scrollArea()->verticalScrollBar();
    QWidget* viewport = canvas.scrollArea()->viewport();
    ASSERT_GT(bar->maximum(), 0);
    // Converts a viewport y into a time through the content y, which is the scroll value plus the
    // viewport y.
    auto timeAt = [&](double viewY) { return canvas.lanes()->layout().dateAt(bar->value() + viewY); };
    bar->setValue(bar->maximum() / 3);

    // The slider sets a new height: the middle of the view stays.
    const double middle = viewport->height() / 2.0;
    const Date before = timeAt(middle);
    in.hourHeight = 1000;
    canvas.setInput(in);
    // Allows ten seconds because the scroll value is rounded to whole pixels.
    EXPECT_NEAR(secondsBetween(before, timeAt(middle)), 0, 10);

    // Ctrl+wheel: the time under the pointer stays.
    const Date pointed = timeAt(100);
    QWheelEvent wheel(QPointF(300, 100), viewport->mapToGlobal(QPointF(300, 100)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // This time the wheel goes to the viewport, not the lanes, and it still zooms.
    QCoreApplication::sendEvent(viewport, &wheel);
    // A negative delta zooms out.
    ASSERT_LT(in.hourHeight, 1000);
    EXPECT_NEAR(secondsBetween(pointed, timeAt(100)), 0, 10);
}

TEST_F(TimelineCanvasTest, BlocksAreAccessibleElements) {
    // Accessibility must be active for interfaces to be created, and it is turned off again at the
    // end.
    QAccessible::setActive(true);
    in.selectedSegmentIDs = {"b"};
    canvas.setInput(in);
    QAccessibleInterface* lanes = QAccessible::queryAccessibleInterface(canvas.lanes());
    ASSERT_TRUE(lanes);
    const auto& layout = canvas.lanes()->layout();
    // One child per block and per gap: indices 0 and 1 are the blocks, and 2 is the gap between
    // them.
    ASSERT_EQ(lanes->childCount(), static_cast<int>(layout.blocks.size() + layout.gaps.size()));
    QAccessibleInterface* second = lanes->child(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->role(), QAccessible::Button);
    // The accessible name is the block's tooltip text.
    EXPECT_EQ(second->text(QAccessible::Name),
              TimelineBlockView::tooltip(layout.blocks[1].block, day.calendar));
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(lanes->child(0)->state().selected);
    QAccessibleInterface* gap = lanes->child(2);
    EXPECT_EQ(gap->text(QAccessible::Name).toStdString(),
              "Nothing recorded for 30m: idle, asleep, paused, or an ignored app.");
    // childAt takes global screen coordinates, hence the mapping.
    EXPECT_EQ(lanes->childAt(canvas.lanes()->mapToGlobal(centreOf("a")).x(),
                             canvas.lanes()->mapToGlobal(centreOf("a")).y()),
              lanes->child(0));
    QAccessible::setActive(false);
}

}  // namespace
}  // namespace kelto
