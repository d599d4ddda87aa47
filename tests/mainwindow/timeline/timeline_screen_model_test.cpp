/*
 * Drives `TimelineScreenModel` over a temporary database through `TimelineScreenFixture`. The
 * tests cover loading and switching days and zones, selection and grouping, zoom, change signals,
 * assignment and deletion, error reporting, preference clamping and calendar events. Each test
 * stores rows with fixture helpers, calls `start()` to build the model on the day at noon, then
 * `settle()` before checking `state()`, because loads and writes arrive asynchronously.
 * `manualProject` and `isDeleted` read stored rows directly, so the database can be compared with
 * what the screen shows.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calendar/calendar_service.h"
#include "mainwindow/timeline/timeline_screen_model.h"
#include "mainwindow/timeline/timeline_screen_fixture.h"
#include "shell/ui_preferences.h"

namespace kelto {
namespace {

using testing::TimelineScreenFixture;

// An empty subclass, so that the tests group under their own suite name.
class TimelineScreenModelTest : public TimelineScreenFixture {};

TEST_F(TimelineScreenModelTest, LoadsTheDayAndFollowsNewActivity) {
    // With the clock at 06:00 the next day, the whole day lies in the past.
    now = day.at(24 + 6);  // the day is over
    addSegment("a", "mail", day.at(9), 1800);
    addSegment("b", "web", day.at(10), 600);
    // Only 23:30 to midnight falls in the day, so the total is 1800 (a) + 600 (b) + 1800 (night) =
    // 4200 s.
    addSegment("night", "web", day.at(23, 30), 3600);  // counts 30 minutes on this day
    // `at(-2)` is 22:00 on the day before, ending 22:10, outside the day.
    addSegment("yesterday", "web", day.at(-2), 600);
    auto& model = start();
    // The first load has not arrived yet: loading is asynchronous.
    EXPECT_FALSE(model.state().data.isLoaded);
    settle();
    // Segments are listed by start time.
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"a", "b", "night"}));
    EXPECT_EQ(model.state().totalSeconds, 1800 + 600 + 1800);
    EXPECT_EQ(model.state().data.segments[0].appName, "Mail");

    // No reload is called: the new row reaches the model through its observation of the database.
    addSegment("c", "mail", day.at(11), 60);
    settle();
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"a", "b", "c", "night"}));
}

TEST_F(TimelineScreenModelTest, StoredTimeCountsToItsStoredEndWhateverTheModelsClock) {
    now = day.at(12);
    addSegment("a", "mail", day.at(11, 30), 3600);  // stored as running on until 12:30
    auto& model = start();
    settle();
    // The segment counts its stored hour even though it ends half an hour after `now`.
    EXPECT_EQ(model.state().totalSeconds, 3600);
}

TEST_F(TimelineScreenModelTest, ALaterDayIsNeverReplacedByAnEarlierLoad) {
    addSegment("today", "mail", day.at(9), 600);
    addSegment("tomorrow", "mail", day.at(24 + 9), 600);
    auto& model = start();
    // The day is changed right after `start()`, so today's load may still arrive afterwards.
    model.setDay({Period::day, day.at(24 + 12)});
    settle();
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"tomorrow"}));
    // Going back and forth ends on the last day asked for, whatever arrives meanwhile.
    for (int i = 0; i < 5; ++i) {
        model.setDay({Period::day, day.at(12)});
        // Processing events between the switches lets some loads deliver partway, yet the final
        // state must be the last day asked for.
        QCoreApplication::processEvents();
        model.setDay({Period::day, day.at(24 + 12)});
    }
    settle();
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"tomorrow"}));
    EXPECT_EQ(model.state().dayInterval.start, day.at(24));
}

TEST_F(TimelineScreenModelTest, AZoneChangeMovesTheDayWithoutLeavingIt) {
    // 23:30 in Berlin is 17:30 the same day in New York; 02:00 in Berlin is the day before.
    addSegment("late", "mail", day.at(23, 30), 600);
    addSegment("early", "mail", day.at(2), 600);
    auto& model = start();
    settle();
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"early", "late"}));

    QSignalSpy changes(&model, &TimelineScreenModel::changed);
    // The calendar is unchanged, so no `changed` is emitted.
    model.followCalendar();  // the same zone: nothing to do
    EXPECT_EQ(changes.count(), 0);

    calendar = Calendar("America/New_York");
    model.followCalendar();
    // The interval moves at once, before any load. Noon in Berlin is 06:00 the same day in New
    // York.
    EXPECT_EQ(model.state().dayInterval.start, calendar.startOfDay(day.at(12)));
    settle();
    // 02:00 in Berlin is 20:00 the previous day in New York, so "early" leaves the day.
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"late"}));
}

TEST_F(TimelineScreenModelTest, SelectionRules) {
    using S = std::set<std::string>;
    struct Case {
        S selected;
        std::vector<std::string> ids;
        bool extending;
        S expected;
    } cases[] = {
        {{"x"}, {"a", "b"}, false, {"a", "b"}},
        {{"x"}, {}, false, {}},
        {{"x"}, {"a", "b"}, true, {"x", "a", "b"}},
        {{"a", "x"}, {"a", "b"}, true, {"a", "b", "x"}},  // partly selected: all of it
        {{"a", "b", "x"}, {"a", "b"}, true, {"x"}},       // wholly selected: toggled off
        {{"x"}, {}, true, {"x"}},
    };
    for (const auto& c : cases) {
        // Without extending, the IDs replace the selection, even when empty. Extending adds all
        // the IDs unless every one is already selected, in which case it removes them.
        EXPECT_EQ(TimelineScreenModel::selecting(c.selected, c.ids, c.extending), c.expected);
    }

    addSegment("a", "mail", day.at(9), 600, "Inbox");
    auto& model = start();
    settle();
    // Clearing an empty selection does not open the inspector.
    model.select(nullptr, false);
    EXPECT_FALSE(model.state().showsInspector);
    EXPECT_FALSE(model.state().inspection);
    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, true);
    EXPECT_TRUE(model.state().showsInspector);
    EXPECT_EQ(model.state().selectedSegments.size(), 1u);
    ASSERT_TRUE(model.state().inspection);
    EXPECT_EQ(model.state().inspection->firstAppName, "Mail");
    ASSERT_EQ(model.state().inspection->contexts.size(), 1u);
    EXPECT_EQ(model.state().inspection->contexts[0].value, "Inbox");
    // Extending with the same block again toggles it off.
    model.select(&block, true);
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
    EXPECT_FALSE(model.state().inspection);
    EXPECT_TRUE(model.state().showsInspector);  // emptied, the inspector stays

    // A new anchor inside the same day starts afresh with an empty selection.
    model.select(&block, false);
    // 15:00 lies on the same day, and the selection is still cleared.
    model.setDay({Period::day, day.at(15)});
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
}

// By app a column merges pieces of one app that other apps split in the single lane: after the
// switch the selection is what shows selected, and the inspector describes it at once.
TEST_F(TimelineScreenModelTest, TheSelectionFollowsASwitchOfGrouping) {
    // At 180 points per hour pieces under 280 s merge: mail, web, mail in one lane stay three
    // blocks; in the mail column the two mail pieces are one block.
    addSegment("mail-1", "mail", day.at(9), 200, "Inbox");
    // "mail-1" ends at 9:03:20, so this 60 s piece of another app separates it from "mail-2" at
    // 9:05.
    addSegment("web", "web", day.at(9, 4), 60);
    addSegment("mail-2", "mail", day.at(9, 5), 200, "Drafts");
    addSegment("later", "mail", day.at(11), 600);
    auto& model = start();
    settle();
    // The merge threshold in the comment above assumes this default zoom.
    ASSERT_EQ(model.state().hourHeight, 180);
    TimelineBlock first(model.state().data.segments[0]);
    model.select(&first, false);
    // Before the switch, the selection is only the one mail piece.
    ASSERT_EQ(model.state().inspection->segmentCount, 1u);

    using S = std::set<std::string>;
    model.setGrouping(TimelineGrouping::byApp);
    EXPECT_EQ(model.state().grouping, TimelineGrouping::byApp);
    // The by-app column merges both mail pieces into the selected block, so the selection widens
    // to the whole block.
    EXPECT_EQ(model.state().selectedSegmentIDs, (S{"mail-1", "mail-2"}));
    ASSERT_TRUE(model.state().inspection);
    EXPECT_EQ(model.state().inspection->segmentCount, 2u);
    // Back in one lane the same two pieces stay selected, each its own block.
    model.setGrouping(TimelineGrouping::chronological);
    EXPECT_EQ(model.state().selectedSegmentIDs, (S{"mail-1", "mail-2"}));

    // Nothing selected stays nothing selected.
    model.select(nullptr, false);
    model.setGrouping(TimelineGrouping::byApp);
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
    EXPECT_FALSE(model.state().inspection);
}

TEST_F(TimelineScreenModelTest, ZoomStepsAreVisibleAndStayWithinBounds) {
    struct Case {
        double from, in, out;
    } cases[] = {{180, 270, 120}, {40, 60, 40}, {50, 75, 40}, {1000, 1440, 667}, {1440, 1440, 960}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimelineCanvasLayout::zoomedIn(c.from), c.in) << c.from;
        EXPECT_EQ(TimelineCanvasLayout::zoomedOut(c.from), c.out) << c.from;
    }

    auto& model = start();
    EXPECT_TRUE(model.state().canZoomIn);
    model.zoomIn();
    EXPECT_EQ(model.state().hourHeight, 270);
    // Each zoom step is also written to the preferences.
    EXPECT_EQ(defaults.doubleValue(UIPreferences::timelineHourHeight.key), 270);
    model.zoomOut();
    EXPECT_EQ(model.state().hourHeight, 180);
    // Ten steps from 180 overshoot, and the height stops at the maximum.
    for (int i = 0; i < 10; ++i) model.zoomIn();
    EXPECT_EQ(model.state().hourHeight, 1440);
    EXPECT_FALSE(model.state().canZoomIn);
    EXPECT_TRUE(model.state().canZoomOut);
    for (int i = 0; i < 20; ++i) model.zoomOut();
    EXPECT_EQ(model.state().hourHeight, 40);
    EXPECT_FALSE(model.state().canZoomOut);
}

TEST_F(TimelineScreenModelTest, ChangedIsEmittedOnlyForARealChange) {
    addSegment("a", "mail", day.at(9), 600);
    auto& model = start();
    settle();
    QSignalSpy changes(&model, &TimelineScreenModel::changed);
    // Each of these calls finds nothing to change: no selection, inspector already hidden, no
    // pending delete, no error.
    model.select(nullptr, false);
    model.setShowsInspector(false);
    model.cancelDelete();
    model.dismissError();
    EXPECT_EQ(changes.count(), 0);
    model.setShowsInspector(true);
    // Repeating the same value does not emit a second time.
    model.setShowsInspector(true);
    EXPECT_EQ(changes.count(), 1);

    // Other screens' keys, such as the window frame saved while the window moves, are not ours.
    for (int i = 0; i < 50; ++i) {
        preferences.set(UIPreferences::mainWindowFrame, std::to_string(i) + " 40 700 500");
        preferences.set(UIPreferences::onboardingCompleted, i % 2 == 0);
    }
    // A hundred writes to unrelated keys leave the count unchanged.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(TimelineScreenModelTest, AssignAndDeleteReachTheStoreWithOnlyTheDaysIDs) {
    addSegment("a", "mail", day.at(9), 600);
    addSegment("b", "mail", day.at(10), 600);
    // `at(-5)` is 19:00 the day before, outside the model's day.
    addSegment("elsewhere", "mail", day.at(-5), 600);
    addProject("p1", "Client");
    auto& model = start();
    settle();

    auto projectOf = [&](const std::string& id) -> std::optional<std::string> {
        for (const auto& s : model.state().data.segments) {
            if (s.id == id) return s.projectID;
        }
        ADD_FAILURE() << "no segment " << id;
        return std::nullopt;
    };
    // "elsewhere" lies outside the day and "unknown" is not shown, so only "a" is written.
    model.assign({"a", "elsewhere", "unknown"}, "p1");
    settle();
    EXPECT_EQ(manualProject("a"), "p1");
    EXPECT_EQ(manualProject("elsewhere"), std::nullopt);
    // The re-attributed segment reaches the screen through the observation.
    EXPECT_EQ(projectOf("a"), "p1");
    EXPECT_EQ(projectOf("b"), std::nullopt);
    model.assign({"elsewhere"}, "p1");  // nothing of the day: no write
    // `std::nullopt` clears the manual project, so the segment falls back to rule attribution.
    model.assign({"a"}, std::nullopt);  // back to the rules
    settle();
    EXPECT_EQ(manualProject("a"), std::nullopt);
    EXPECT_EQ(manualProject("elsewhere"), std::nullopt);
    EXPECT_EQ(projectOf("a"), std::nullopt);

    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, false);
    model.requestDelete({"a", "elsewhere"});
    // The pending list keeps every requested ID, including the one outside the day, until
    // confirmation.
    EXPECT_EQ(model.state().segmentsToDelete.size(), 2u);
    model.cancelDelete();
    EXPECT_TRUE(model.state().segmentsToDelete.empty());
    // Cancelling writes nothing, so "a" stays stored.
    settle();
    EXPECT_FALSE(isDeleted("a"));

    model.requestDelete({"a", "elsewhere"});
    model.confirmDelete();
    settle();
    EXPECT_EQ(segmentIDs(), std::vector<std::string>{"b"});
    EXPECT_TRUE(isDeleted("a"));
    // The confirmation deletes only the day's row.
    EXPECT_FALSE(isDeleted("elsewhere"));
    // A deleted segment also leaves the selection.
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
    EXPECT_FALSE(model.state().errorMessage);
}

// Another device stored a segment under an id that is a blob with the same bytes as a text id
// of the day before: deleting the one shown takes its row and leaves the other.
TEST_F(TimelineScreenModelTest, ADeleteTakesTheRowShownNotAnotherWithTheSameIdText) {
    // "twin" starts at 9:00 the day before, so it is out of the model's day.
    addSegment("twin", "mail", day.at(9) - 86400.0, 600, "Yesterday's");
    addSegment("theirs", "code", day.at(10), 600, "Today's");
    database->writer().write([](db::Connection& c) {
        // The row with text id "theirs" now has a blob id with the same bytes as the text "twin".
        c.exec("UPDATE activity_segment SET id = CAST('twin' AS BLOB) WHERE id = 'theirs'");
    });
    auto& model = start();
    settle();
    // The model shows only today's row, the blob one, reading as "twin".
    ASSERT_EQ(segmentIDs(), std::vector<std::string>{"twin"});
    model.requestDelete({"twin"});
    model.confirmDelete();
    settle();
    EXPECT_TRUE(segmentIDs().empty());
    // `isDeleted` queries the text id, which is the row of the day before.
    EXPECT_FALSE(isDeleted("twin")) << "the text id's row of the day before";
    const auto left = database->pool().read([](db::Connection& c) {
        return db::fetchAll<std::string>(
            c, "SELECT typeof(id) || ' ' || deleted || ' ' || IFNULL(context_value, '-') "
               "FROM activity_segment ORDER BY started_at");
    });
    // Sorted by start time: the text row is untouched, while the blob row is marked deleted and
    // its context is now NULL, shown as "-".
    EXPECT_EQ(left, (std::vector<std::string>{"text 0 Yesterday's", "blob 1 -"}));
}

TEST_F(TimelineScreenModelTest, TheInspectionAndTheChoicesFollowProjectEdits) {
    addSegment("a", "mail", day.at(9), 600);
    addProject("p1", "Client");
    auto& model = start();
    settle();
    model.assign({"a"}, "p1");
    settle();
    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, false);
    ASSERT_TRUE(model.state().inspection && model.state().inspection->project);
    EXPECT_EQ(model.state().inspection->project->name, "Client");

    // No new selection: the rename and the new project still arrive.
    renameProject("p1", "Client (renamed)");
    addProject("p2", "Agency");
    settle();
    ASSERT_TRUE(model.state().inspection && model.state().inspection->project);
    EXPECT_EQ(model.state().inspection->project->name, "Client (renamed)");
    std::vector<std::string> names;
    for (const auto& choice : model.state().projectChoices) names.push_back(choice.project.name);
    // Choices are sorted by name.
    EXPECT_EQ(names, (std::vector<std::string>{"Agency", "Client (renamed)"}));
}

TEST_F(TimelineScreenModelTest, ProjectChoicesAreTheLiveTreeInOrderWithoutArchivedProjects) {
    addProject("w", "Website");
    // Archived projects are left out of the choices, but their children are not.
    addProject("old", "Old Client", /*archived=*/true);
    addProject("c", "Client");
    addProject("docs", "Docs", false, "w");
    addProject("api", "API", false, "w");
    addProject("gone", "Under the archived", false, "old");
    auto& model = start();
    settle();
    std::vector<std::pair<std::string, int>> choices;
    // Each choice is paired with its tree depth: children follow their parent at depth 1, sorted
    // by name.
    for (const auto& c : model.state().projectChoices) choices.emplace_back(c.project.name, c.depth);
    // A project under an archived one is offered at the top.
    EXPECT_EQ(choices, (std::vector<std::pair<std::string, int>>{{"Client", 0},
                                                                 {"Under the archived", 0},
                                                                 {"Website", 0},
                                                                 {"API", 1},
                                                                 {"Docs", 1}}));
    // Archived projects still name the time assigned to them.
    EXPECT_TRUE(model.state().data.projects.contains("old"));
}

TEST_F(TimelineScreenModelTest, AFailedObservationShowsAnEmptyLoadedDayUntilTheDayChanges) {
    addSegment("a", "mail", day.at(9), 600);
    // With the table renamed, the model's read of the day fails.
    database->writer().write(
        [](db::Connection& c) { db::execute(c, "ALTER TABLE project RENAME TO project_away"); });
    auto& model = start();
    // The test waits for `isLoaded` alone rather than `settle()`, because the failed load leaves
    // an empty day, not the stored one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().data.isLoaded; }, 10000));
    EXPECT_TRUE(model.state().data.segments.empty());
    EXPECT_EQ(model.state().totalSeconds, 0);

    database->writer().write(
        [](db::Connection& c) { db::execute(c, "ALTER TABLE project_away RENAME TO project"); });
    addSegment("b", "mail", day.at(10), 600);
    QCoreApplication::processEvents();
    // Restoring the table and writing a row does not restart the failed observation.
    EXPECT_TRUE(model.state().data.segments.empty());  // nothing restarts by itself
    // A new anchor on the same day starts a fresh observation, which now succeeds.
    model.setDay({Period::day, day.at(13)});
    settle();
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TimelineScreenModelTest, AModelDestroyedWhileItsWriteRunsHearsNothing) {
    addSegment("a", "mail", day.at(9), 600);
    addProject("p1", "Client");
    start();
    settle();
    // Holding the pool keeps the queued writes from running until released.
    writes.hold();
    model->assign({"a"}, "p1");
    model->requestDelete({"a"});
    model->confirmDelete();
    // The model is destroyed while its three writes are still queued.
    model.reset();
    writes.release();
    writes.waitForDone();
    // Delivering any queued answers must find no model to call.
    QCoreApplication::processEvents();
    // The writes still happen; their answers find no model.
    EXPECT_EQ(manualProject("a"), "p1");
    EXPECT_TRUE(isDeleted("a"));
}

TEST_F(TimelineScreenModelTest, AFailingStoreShowsItsErrorVerbatim) {
    addSegment("a", "mail", day.at(9), 600);
    auto& model = start();
    settle();
    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, false);
    database->writer().write([](db::Connection& c) {
        // The trigger aborts every update with a message containing markup and an ampersand.
        c.exec("CREATE TRIGGER refuse BEFORE UPDATE ON activity_segment "
               "BEGIN SELECT RAISE(ABORT, 'disk <b>full</b> & more'); END");
    });
    model.requestDelete({"a"});
    model.confirmDelete();
    settle();
    ASSERT_TRUE(model.state().errorMessage);
    // The message arrives as the store wrote it, neither escaped nor rewritten.
    EXPECT_NE(model.state().errorMessage->find("disk <b>full</b> & more"), std::string::npos);
    // A failed delete keeps the selection.
    EXPECT_EQ(model.state().selectedSegmentIDs, (std::set<std::string>{"a"}));
    EXPECT_FALSE(isDeleted("a"));
    model.dismissError();
    EXPECT_FALSE(model.state().errorMessage);
}

TEST_F(TimelineScreenModelTest, PreferencesAreClampedOnRead) {
    const std::string_view hourHeight = UIPreferences::timelineHourHeight.key;
    struct Case {
        platform::DefaultsValue stored;
        double hourHeight;
    } cases[] = {
        {std::string("abc"), 180}, {0.0, 40},
        {1e9, 1440},               {std::numeric_limits<double>::quiet_NaN(), 180},
        {std::int64_t{300}, 300},  {std::numeric_limits<double>::infinity(), 180},
    };
    auto& model = start();
    for (const auto& c : cases) {
        defaults.set(hourHeight, c.stored);
        // The model reads the new value at once, without `settle()`.
        EXPECT_EQ(model.state().hourHeight, c.hourHeight);
    }
    model.setHourHeight(5000);
    // `setHourHeight` clamps the value before storing it.
    EXPECT_EQ(defaults.doubleValue(hourHeight), 1440);
    EXPECT_EQ(model.state().hourHeight, 1440);

    defaults.set(UIPreferences::timelineGrouping.key, std::string("byApp"));
    EXPECT_EQ(model.state().grouping, TimelineGrouping::byApp);
    defaults.set(UIPreferences::timelineGrouping.key, std::string("Chronological"));
    // The capitalised value still reads as chronological.
    EXPECT_EQ(model.state().grouping, TimelineGrouping::chronological);
}

TEST_F(TimelineScreenModelTest, CalendarEventsFollowThePreferenceAndTheRevision) {
    addEvent("standup", day.at(9), day.at(9, 15));
    auto& model = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().events.size() == 1; }, 10000));
    EXPECT_TRUE(model.state().showsCalendar);

    preferences.set(UIPreferences::showCalendarOnTimeline, false);
    // Turning calendars off empties the events at once, whereas turning them on again reloads
    // asynchronously.
    EXPECT_TRUE(model.state().events.empty());
    EXPECT_FALSE(model.state().showsCalendar);

    preferences.set(UIPreferences::showCalendarOnTimeline, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().events.size() == 1; }, 10000));

    addEvent("review", day.at(14), day.at(15));
    // The store's change signal makes the model fetch the events again.
    eventStore->emitChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().events.size() == 2; }, 10000));
}

}  // namespace
}  // namespace kelto
