/*
 * Checks how calendars are grouped into per-account sections, and how the calendar settings model
 * reports a save that fails and a missing service. The model tests give the fixture's fake event
 * store a granted authorization and one calendar, then build a CalendarService over the fixture's
 * database before constructing the model.
 */
#include <gtest/gtest.h>

#include "settings/calendar_settings_model.h"
#include "settings_fixture.h"

namespace kelto {
namespace {

// Only the id and the account (sourceTitle) matter to grouping; the title and colour are fixed
// filler.
CalendarInfo info(std::string id, std::string account) {
    return {.id = std::move(id), .title = "t", .sourceTitle = std::move(account), .colorHex = {}};
}

// Accounts in code-point order, capitals first; calendars keep the service's order.
TEST(CalendarSections, GroupAccountsInCodePointOrder) {
    // Worked order: the empty account comes first, then "Work" (W is 0x57), then "home" (h is
    // 0x68), then "école" (é is U+00E9) last. So no case folding or locale collation applies, and
    // w1 stays before w2 and h1 before h2 as given.
    const auto sections =
        calendarSections({info("h1", "home"), info("w1", "Work"), info("n1", ""),
                          info("w2", "Work"), info("e1", "\u00e9cole"), info("h2", "home")});
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
    for (const auto& s : sections) {
        shown.emplace_back(s.title, std::vector<std::string>{});
        for (const auto& c : s.calendars) shown.back().second.push_back(c.id);
    }
    using Shown = decltype(shown);
    EXPECT_EQ(
        shown,
        (Shown{
            {"", {"n1"}}, {"Work", {"w1", "w2"}}, {"home", {"h1", "h2"}}, {"\u00e9cole", {"e1"}}}));
    // No calendars give no sections at all, not one empty section.
    EXPECT_TRUE(calendarSections({}).empty());
}

TEST(CalendarSettingsModel, AChoiceThatCannotBeSavedShowsAnErrorAndTheKeptChoice) {
    testing::SettingsFixture f;
    f.eventStore->setAuthorization(platform::CalendarAuthorization::granted);
    f.eventStore->setCalendars({{"work", "Work", "Office", std::nullopt, false}});
    f.calendarService = std::make_unique<CalendarService>(*f.database, f.eventStore);
    CalendarSettingsModel model(f.services());
    ASSERT_EQ(model.state().sections.size(), 1u);

    model.setEnabled("work", false);
    EXPECT_EQ(model.state().errorMessage, std::nullopt);
    EXPECT_FALSE(model.state().sections[0].calendars[0].isEnabled);

    // Triggers on both insert and update make every write to calendar_selection abort, so the
    // second toggle fails whichever statement would store it.
    f.database->writer().write([](db::Connection& c) {
        c.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON calendar_selection "
            "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
        c.exec(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON calendar_selection "
            "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
    });
    model.setEnabled("work", true);
    EXPECT_TRUE(model.state().errorMessage);
    // The failed save leaves an error and shows the choice still stored, not the one just asked
    // for.
    EXPECT_FALSE(model.state().sections[0].calendars[0].isEnabled);
}

TEST(CalendarSettingsModel, WithoutACalendarServiceThePaneHasNothingToShow) {
    testing::SettingsFixture f;
    CalendarSettingsModel model(f.services());
    EXPECT_FALSE(model.state().available);
    EXPECT_TRUE(model.state().showOnTimeline);
    EXPECT_FALSE(model.state().countMeetings);
}

}  // namespace
}  // namespace kelto
