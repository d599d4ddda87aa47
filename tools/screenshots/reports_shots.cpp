// The Today and Reports sections over the fixture: Today, a week, a month and a year with
// meetings counted (the caption under the report), a year in a narrow window, and a week before
// anything was recorded.

#include "calendar/calendar_service.h"
#include "mainwindow/reports/reports_screen.h"
#include "platform/fake/fake_event_store.h"
#include "shell/ui_preferences.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// A calendar with a meeting on the fixture's last day, kept alive by the screen.
CalendarService* calendarWithMeeting(Context& c, QObject* owner) {
    auto store = std::make_shared<platform::FakeEventStore>();
    store->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.78, 0.35}, false}});
    platform::StoredEvent standup;
    standup.eventIdentifier = "standup";
    standup.calendarItemIdentifier = "standup";
    standup.calendarID = "work";
    standup.title = "Standup";
    standup.start = c.calendar.startOfDay(c.now) + 9.5 * 3600;
    standup.end = standup.start + 15 * 60;
    store->setEvents({standup});
    return new CalendarService(c.database, store, owner);
}

Shot report(Context& c, PeriodSelection selection, bool meetings, QSize size = {1100, 720}) {
    c.defaults.set(UIPreferences::countMeetings.key, meetings);
    auto holder = std::make_unique<QObject>();
    CalendarService* calendar = meetings ? calendarWithMeeting(c, holder.get()) : nullptr;
    auto screen = std::make_unique<ReportsScreen>(c.database, calendar, c.preferences,
                                                  c.environment(), selection, [](Date) {});
    holder->setParent(screen.get());
    holder.release();
    ReportsScreen* s = screen.get();
    Shot shot{std::move(screen), size, {}};
    shot.ready = [s, meetings] {
        const auto& data = s->model().state().data;
        return data.isLoaded && data.meetingAdjustment.has_value() == meetings;
    };
    return shot;
}

const Registrar today("reports-today", [](Context& c) {
    return report(c, {Period::day, c.now}, true);
});
const Registrar week("reports-week", [](Context& c) {
    return report(c, {Period::week, c.now}, true);
});
const Registrar month("reports-month", [](Context& c) {
    return report(c, {Period::month, c.now}, true);
});
const Registrar year("reports-year", [](Context& c) {
    return report(c, {Period::year, c.now}, true);
});
const Registrar narrowYear("reports-year-narrow", [](Context& c) {
    return report(c, {Period::year, c.now}, true, {760, 720});
});
const Registrar empty("reports-empty-week", [](Context& c) {
    return report(c, {Period::week, c.calendar.adding(CalendarUnit::year, -5, c.now)}, false);
});

}  // namespace
}  // namespace kelto::shots
