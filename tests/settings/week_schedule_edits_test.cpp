/*
 * Tests the pure list edits behind the weekly work-hours editor, where a list holds ranges of
 * weekday, start minute and end minute of the day. Each edit takes a list and returns a new one,
 * so most cases build the expected result as the input plus appended ranges or minus removed ones.
 * The tests cover adding a range, turning a day on or off, reading and setting fields by position,
 * matching ranges across edits, flagging stored values the editor could not produce, showing
 * times, and locale time formats. The last test checks that the setup's preset titles use the same
 * time format.
 */
#include <gtest/gtest.h>

#include <QTime>

#include "settings/week_schedule_edits.h"
#include "shell/onboarding/onboarding_model.h"

namespace kelto {
namespace {

using Window = WeeklySchedule::Window;
using Windows = std::vector<Window>;
namespace Edits = WeekScheduleEdits;

// Each case expects the new range to follow the day's latest-starting range, as the case names
// say. With an end of 1020, for example, the new range runs 1080–1200: it starts an hour after
// that end and lasts two hours. When that start would be too late, it is held back so the range
// ends at 1439, as with an end of 1290 giving 1350–1439. A day with no ranges gets 600–720.
TEST(WeekScheduleEdits, AddingARangeFollowsTheDaysLatestStart) {
    struct Case {
        const char* name;
        Windows before;
        Window added;
    };
    const std::vector<Case> cases{
        {"day off", {{3, 540, 1020}}, {2, 600, 720}},
        {"after 17:00", {{2, 540, 1020}}, {2, 1080, 1200}},
        {"after 21:30", {{2, 540, 1290}}, {2, 1350, 1439}},
        {"after 23:00", {{2, 540, 1380}}, {2, 1380, 1439}},
        {"latest start counts, not latest end", {{2, 600, 1380}, {2, 720, 780}}, {2, 840, 960}},
        {"equal starts: the later in the list", {{2, 540, 600}, {2, 540, 700}}, {2, 760, 880}},
        {"overnight last range", {{2, 1320, 120}}, {2, 180, 300}},
        {"stored end of 5000", {{2, 540, 5000}}, {2, 1380, 1439}},
        {"stored end of -30", {{2, 540, -30}}, {2, 30, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows expected = c.before;
        expected.push_back(c.added);
        // Ranges of other days must stay in place, and the new range is always appended at the end
        // of the list.
        EXPECT_EQ(Edits::addingRange(c.before, 2), expected);
    }
}

// Turning a day on appends copies of another day's ranges under the new weekday. The cases show
// which day is copied, and 540–1020 when no day has ranges at all.
TEST(WeekScheduleEdits, TurningADayOnCopiesTheNearestEarlierDay) {
    struct Case {
        const char* name;
        Windows before;
        std::int64_t weekday;
        Windows appended;
    };
    // Friday's hours differ from the other days, so the expected result shows whether Friday or
    // another day was copied.
    const Windows weekdays{{2, 540, 1020}, {3, 540, 1020}, {4, 540, 1020}, {5, 540, 1020},
                           {6, 600, 960}};
    const std::vector<Case> cases{
        {"split Monday to Tuesday", {{4, 600, 840}, {2, 540, 720}, {2, 780, 1020}}, 3,
         {{3, 540, 720}, {3, 780, 1020}}},
        {"Sunday takes Monday", weekdays, 1, {{1, 540, 1020}}},
        {"Saturday takes Friday", weekdays, 7, {{7, 600, 960}}},
        {"no day on", {}, 4, {{4, 540, 1020}}},
        {"out-of-range weekdays are days too", {{0, 60, 120}}, 3, {{3, 60, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows expected = c.before;
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(Edits::settingDay(c.before, c.weekday, true), expected);
    }
    // Turning a day off drops every range of that weekday and keeps the rest in their order.
    EXPECT_EQ(Edits::settingDay({{2, 1, 2}, {3, 3, 4}, {2, 5, 6}, {4, 7, 8}}, 2, false),
              (Windows{{3, 3, 4}, {4, 7, 8}}));
}

// dayIndices orders a day's positions by start minute. Equal starts keep list order, so index 2
// (540–720) comes before index 3 (540–600) even though 3 ends first. An index past the end reads 0
// and leaves the list unchanged on set and remove.
TEST(WeekScheduleEdits, PositionsAndFieldsKeepTheListOrder) {
    const Windows windows{{2, 780, 1020}, {3, 0, 60}, {2, 540, 720}, {2, 540, 600}};
    EXPECT_EQ(Edits::dayIndices(windows, 2), (std::vector<std::size_t>{2, 3, 0}));
    EXPECT_EQ(Edits::field(windows, 9, Edits::Field::start), 0);
    EXPECT_EQ(Edits::settingField(windows, 9, Edits::Field::end, 5), windows);
    EXPECT_EQ(Edits::settingField(windows, 1, Edits::Field::end, 5)[1], (Window{3, 0, 5}));
    EXPECT_EQ(Edits::removingRange(windows, 0),
              (Windows{{3, 0, 60}, {2, 540, 720}, {2, 540, 600}}));
    EXPECT_EQ(Edits::removingRange(windows, 4), windows);
}

// A range is the same range through an edit in place, a removal and an addition; a list that
// is not one of those keeps only its unchanged beginning.
TEST(WeekScheduleEdits, RangesKeepTheirIdentityThroughEachKindOfEdit) {
    using Same = std::vector<std::optional<std::size_t>>;
    // For each range in `after`, sameRanges gives its index in `before`, or nullopt when it is new
    // or when the lists cannot be matched.
    const Windows before{{2, 540, 720}, {2, 780, 1020}, {3, 540, 1020}};
    const struct {
        const char* name;
        Windows after;
        Same same;
    } cases[] = {
        {"a time changed", {{2, 900, 720}, {2, 780, 1020}, {3, 540, 1020}}, {0, 1, 2}},
        {"a range removed", {{2, 540, 720}, {3, 540, 1020}}, {0, 2}},
        {"a day turned off", {{3, 540, 1020}}, {2}},
        {"a range added",
         {{2, 540, 720}, {2, 780, 1020}, {3, 540, 1020}, {3, 1080, 1200}},
         {0, 1, 2, std::nullopt}},
        {"another list", {{4, 0, 60}, {2, 540, 720}}, {std::nullopt, std::nullopt}},
        {"everything removed", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Edits::sameRanges(before, c.after), c.same) << c.name;
    }
}

// Stored minutes outside the day and weekdays outside the week are said to be not valid rather
// than shown as another time or left out.
TEST(WeekScheduleEdits, StoredRangesTheEditorCouldNotMakeAreNotValid) {
    // Minutes are valid from 0 to 1440, but 1440 only as an end: {1440, 60} is not valid while {0,
    // 1440} is. Weekdays 0 and 8 fall outside 1 to 7.
    const struct {
        Window window;
        bool validTimes;
        bool validWeekday;
    } cases[] = {
        {{2, 0, 1440}, true, true},  {{2, 1439, 0}, true, true},   {{2, 1440, 60}, false, true},
        {{2, -30, 60}, false, true}, {{2, 60, 1441}, false, true}, {{0, 60, 120}, true, false},
        {{8, 60, 120}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Edits::hasValidTimes(c.window), c.validTimes) << (&c - cases);
        EXPECT_EQ(Edits::invalidNote(c.window).isEmpty(), c.validTimes) << (&c - cases);
        EXPECT_EQ(Edits::hasValidWeekday(c.window), c.validWeekday) << (&c - cases);
    }
    // A range with invalid times gets no "all day" or "next day" note.
    EXPECT_EQ(Edits::rangeNote({2, 2000, 60}), QString());
    EXPECT_EQ(Edits::removingInvalidWeekdays({{9, 1, 2}, {2, 3, 4}, {0, 5, 6}}),
              (Windows{{2, 3, 4}}));
}

// Shown times wrap by whole days. For example, 5000 = 3×1440 + 680 shows as 11:20, and −30 becomes
// 1410, which shows as 23:30.
TEST(WeekScheduleEdits, TimeFieldsShowAnyMinuteAndStoreOneOfTheDay) {
    EXPECT_EQ(Edits::shownTime(1440), (Edits::HourMinute{0, 0}));
    EXPECT_EQ(Edits::shownTime(-30), (Edits::HourMinute{23, 30}));
    EXPECT_EQ(Edits::shownTime(5000), (Edits::HourMinute{11, 20}));
    EXPECT_EQ(Edits::pickedMinute({0, 0}), 0);
    EXPECT_EQ(Edits::pickedMinute({23, 59}), 1439);
    // Equal start and end means all day; an end before the start ends on the next day.
    EXPECT_EQ(Edits::rangeNote({2, 540, 540}), QStringLiteral("all day"));
    EXPECT_EQ(Edits::rangeNote({2, 1320, 360}), QStringLiteral("next day"));
    EXPECT_EQ(Edits::rangeNote({2, 540, 1020}), QString());
}

// en_US uses a 12-hour clock with a narrow no-break space before AP, and ko_KR puts AP first.
TEST(WeekScheduleEdits, TimeFieldsUseTheLocalesClock) {
    EXPECT_EQ(Edits::timeFieldFormat(Calendar("UTC", "en_US")),
              QStringLiteral("h':'mm'\u202F'AP"));
    EXPECT_EQ(Edits::timeFieldFormat(Calendar("UTC", "en_GB")), QStringLiteral("HH':'mm"));
    EXPECT_EQ(Edits::timeFieldFormat(Calendar("UTC", "ko_KR")).left(2), QStringLiteral("AP"));
}

// The setup's work-hours presets name their hours as the work-hours settings show them.
TEST(WeekScheduleEdits, TheSetupWritesThePresetHoursAsTheTimeFieldsShowThem) {
    using Choice = OnboardingModel::WorkHoursChoice;
    for (const char* locale : {"en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "es_MX"}) {
        const Calendar calendar("Asia/Kolkata", locale);
        const QString field = Edits::timeFieldFormat(calendar);
        // Both ends are formatted with the field's own format and joined by an en dash, as the
        // preset titles are expected to be.
        const QString hours = QTime(9, 0).toString(field) + u'\u2013' + QTime(17, 0).toString(field);
        EXPECT_EQ(OnboardingModel::choiceTitle(Choice::weekdays, calendar), "Weekdays, " + hours)
            << locale;
        EXPECT_EQ(OnboardingModel::choiceTitle(Choice::everyDay, calendar), "Every day, " + hours)
            << locale;
    }
    EXPECT_EQ(OnboardingModel::choiceTitle(Choice::always, Calendar("UTC", "de_DE")),
              "All the time");
}

}  // namespace
}  // namespace kelto
