#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calendar/calendar_service.h"
#include "mainwindow/timeline/timeline_screen_model.h"
#include "mainwindow/timeline/timeline_screen_fixture.h"

namespace kelto {
namespace {

using testing::TimelineScreenFixture;

class TimelineScreenModelTest : public TimelineScreenFixture {};

TEST_F(TimelineScreenModelTest, LoadsTheDayAndFollowsNewActivity) {
    addSegment("a", "mail", day.at(9), 1800);
    addSegment("b", "web", day.at(10), 600);
    addSegment("night", "web", day.at(23, 30), 3600);  // counts 30 minutes on this day
    addSegment("yesterday", "web", day.at(-2), 600);
    auto& model = start();
    EXPECT_FALSE(model.state().data.isLoaded);
    waitLoaded();
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"a", "b", "night"}));
    EXPECT_EQ(model.state().totalSeconds, 1800 + 600 + 1800);
    EXPECT_EQ(model.state().data.segments[0].appName, "Mail");

    addSegment("c", "mail", day.at(11), 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().data.segments.size() == 4; }, 10000));
}

TEST_F(TimelineScreenModelTest, ALaterDayIsNeverReplacedByAnEarlierLoad) {
    addSegment("today", "mail", day.at(9), 600);
    addSegment("tomorrow", "mail", day.at(24 + 9), 600);
    auto& model = start();
    model.setDay({Period::day, day.at(24 + 12)});
    waitLoaded();
    QTest::qWait(200);
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"tomorrow"}));
    // Going back and forth ends on the last day asked for.
    for (int i = 0; i < 5; ++i) {
        model.setDay({Period::day, day.at(12)});
        model.setDay({Period::day, day.at(24 + 12)});
    }
    QTest::qWait(300);
    EXPECT_EQ(segmentIDs(), (std::vector<std::string>{"tomorrow"}));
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
        EXPECT_EQ(TimelineScreenModel::selecting(c.selected, c.ids, c.extending), c.expected);
    }

    addSegment("a", "mail", day.at(9), 600);
    auto& model = start();
    waitLoaded();
    model.select(nullptr, false);
    EXPECT_FALSE(model.state().showsInspector);
    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, true);
    EXPECT_TRUE(model.state().showsInspector);
    EXPECT_EQ(model.state().selectedSegments.size(), 1u);
    model.select(&block, true);
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
    EXPECT_TRUE(model.state().showsInspector);  // emptied, the inspector stays

    // A new anchor inside the same day starts afresh with an empty selection.
    model.select(&block, false);
    model.setDay({Period::day, day.at(15)});
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
}

TEST_F(TimelineScreenModelTest, AssignAndDeleteReachTheStoreWithOnlyTheDaysIDs) {
    addSegment("a", "mail", day.at(9), 600);
    addSegment("b", "mail", day.at(10), 600);
    addSegment("elsewhere", "mail", day.at(-5), 600);
    addProject("p1", "Client");
    auto& model = start();
    waitLoaded();

    model.assign({"a", "elsewhere", "unknown"}, "p1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manualProject("a") == "p1"; }, 10000));
    EXPECT_EQ(manualProject("elsewhere"), std::nullopt);
    model.assign({"elsewhere"}, "p1");  // nothing of the day: no write
    model.assign({"a"}, std::nullopt);  // back to the rules
    ASSERT_TRUE(QTest::qWaitFor([&] { return manualProject("a") == std::nullopt; }, 10000));
    EXPECT_EQ(manualProject("elsewhere"), std::nullopt);

    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, false);
    model.requestDelete({"a", "elsewhere"});
    EXPECT_EQ(model.state().segmentsToDelete.size(), 2u);
    model.cancelDelete();
    EXPECT_TRUE(model.state().segmentsToDelete.empty());
    QTest::qWait(100);
    EXPECT_FALSE(isDeleted("a"));

    model.requestDelete({"a", "elsewhere"});
    model.confirmDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmentIDs() == std::vector<std::string>{"b"}; }, 10000));
    EXPECT_TRUE(isDeleted("a"));
    EXPECT_FALSE(isDeleted("elsewhere"));
    EXPECT_TRUE(model.state().selectedSegmentIDs.empty());
    EXPECT_FALSE(model.state().errorMessage);
}

TEST_F(TimelineScreenModelTest, AFailingStoreShowsItsErrorVerbatim) {
    addSegment("a", "mail", day.at(9), 600);
    auto& model = start();
    waitLoaded();
    TimelineBlock block(model.state().data.segments[0]);
    model.select(&block, false);
    database->writer().write([](db::Connection& c) {
        c.exec("CREATE TRIGGER refuse BEFORE UPDATE ON activity_segment "
               "BEGIN SELECT RAISE(ABORT, 'disk <b>full</b> & more'); END");
    });
    model.requestDelete({"a"});
    model.confirmDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().errorMessage.has_value(); }, 10000));
    EXPECT_NE(model.state().errorMessage->find("disk <b>full</b> & more"), std::string::npos);
    EXPECT_EQ(model.state().selectedSegmentIDs, (std::set<std::string>{"a"}));
    EXPECT_FALSE(isDeleted("a"));
    model.dismissError();
    EXPECT_FALSE(model.state().errorMessage);
}

TEST_F(TimelineScreenModelTest, PreferencesAreClampedOnRead) {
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
        defaults.set(TimelineScreenModel::kHourHeightKey, c.stored);
        EXPECT_EQ(model.state().hourHeight, c.hourHeight);
    }
    model.setHourHeight(5000);
    EXPECT_EQ(defaults.doubleValue(TimelineScreenModel::kHourHeightKey), 1440);
    EXPECT_EQ(model.state().hourHeight, 1440);

    defaults.set(TimelineScreenModel::kGroupingKey, std::string("byApp"));
    EXPECT_EQ(model.state().grouping, TimelineGrouping::byApp);
    defaults.set(TimelineScreenModel::kGroupingKey, std::string("Chronological"));
    EXPECT_EQ(model.state().grouping, TimelineGrouping::chronological);
}

TEST_F(TimelineScreenModelTest, CalendarEventsFollowThePreferenceAndTheRevision) {
    addEvent("standup", day.at(9), day.at(9, 15));
    auto& model = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().events.size() == 1; }, 10000));
    EXPECT_TRUE(model.state().showsCalendar);

    defaults.set(TimelineScreenModel::kShowCalendarKey, false);
    EXPECT_TRUE(model.state().events.empty());
    EXPECT_FALSE(model.state().showsCalendar);

    defaults.set(TimelineScreenModel::kShowCalendarKey, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().events.size() == 1; }, 10000));

    addEvent("review", day.at(14), day.at(15));
    eventStore->emitChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().events.size() == 2; }, 10000));
}

}  // namespace
}  // namespace kelto
