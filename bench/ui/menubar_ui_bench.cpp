// The popover's models over the three-year data set: the title in its "todayTotal" format,
// today's summary and the next event, from creation to their first complete state.

#include <QThreadPool>

#include "calendar/calendar_service.h"
#include "menubar/current_activity_model.h"
#include "menubar/menu_bar_title.h"
#include "menubar/next_event_model.h"
#include "menubar/today_summary_model.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_workspace.h"
#include "tracking/tracking_engine.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

// What the popover reads, made the way the start-up and the popover make it.
struct Popover {
    // Sets the title format before the title model reads the defaults, and pins the clock to the
    // data set's now and calendar, so the engine and every model see the same moment.
    explicit Popover(Context& c)
        : clock{[now = c.now] { return now; }, [calendar = c.calendar] { return calendar; }} {
        c.defaults.set("menuBar.format", std::string("todayTotal"));
        workspace.setFrontmost(platform::RunningApplication{5, "com.vendor.editor", "Text Editor"});
        engine = std::make_unique<TrackingEngine>(
            c.database, TrackingEngine::Configuration{},
            ContextProviderRegistry{{}, std::make_shared<platform::FakeAccessibility>()},
            TrackingEngine::Platform{.workspace = workspace,
                                     .systemEvents = systemEvents,
                                     .idleSeconds = [] { return 0.0; },
                                     .ownAppID = "kelto",
                                     .now = clock.now,
                                     .calendar = clock.calendar,
                                     .fetchPool = &fetches});
        // One meeting 20 minutes after now, lasting 30 minutes, so the next-event model has an
        // event and complete() can hold.
        events->setCalendars({{"work", "Work", std::nullopt, Rgb{1, 0.5, 0}, false}});
        platform::StoredEvent meeting;
        meeting.eventIdentifier = "m";
        meeting.calendarItemIdentifier = "m";
        meeting.calendarID = "work";
        meeting.title = "Review";
        meeting.start = c.now + 1200;
        meeting.end = meeting.start + 1800;
        events->setEvents({meeting});
        calendar = std::make_unique<CalendarService>(c.database, events);

        // Made after the engine and the calendar service they take by reference.
        title = std::make_unique<MenuBarTitle>(c.database, *engine, c.defaults, clock);
        activity = std::make_unique<CurrentActivityModel>(*engine, clock);
        summary = std::make_unique<TodaySummaryModel>(c.database, *engine, clock);
        next = std::make_unique<NextEventModel>(*calendar, clock);
    }
    // Models go first, then the calendar and engine they refer to; waitForDone lets any fetch
    // still on the pool finish before the fakes declared after the pool are destroyed.
    ~Popover() {
        next.reset();
        summary.reset();
        activity.reset();
        title.reset();
        calendar.reset();
        engine.reset();
        fetches.waitForDone();
    }

    // Needs all three: a title text, a nonzero total for today and a next event; the current
    // activity model is started but never checked.
    bool complete() const {
        return title->text() && summary->state().totalSeconds > 0 && next->state().event;
    }

    kit::Environment clock;
    // The engine's fetch pool, declared before the engine so it outlives it.
    QThreadPool fetches;
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource systemEvents;
    std::shared_ptr<platform::FakeEventStore> events = std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<TrackingEngine> engine;
    std::unique_ptr<CalendarService> calendar;
    std::unique_ptr<MenuBarTitle> title;
    std::unique_ptr<CurrentActivityModel> activity;
    std::unique_ptr<TodaySummaryModel> summary;
    std::unique_ptr<NextEventModel> next;
};

// check runs on each of the three signals, so the run completes at the first signal after which
// all three are in.
const Registrar popoverModels("menubar-popover-models", [](Run& run) {
    auto* popover = run.keep(std::make_unique<Popover>(run.context()));
    auto check = [&run, popover] {
        if (popover->complete()) run.complete();
    };
    // Connected before the models start, so no first change is missed.
    QObject::connect(popover->title.get(), &MenuBarTitle::textChanged, check);
    QObject::connect(popover->summary.get(), &TodaySummaryModel::changed, check);
    QObject::connect(popover->next.get(), &NextEventModel::changed, check);
    // Starting the title and activating the three models begins their loads; the timed path runs
    // from here to complete().
    popover->title->start();
    popover->activity->setActive(true);
    popover->summary->setActive(true);
    popover->next->setActive(true);
});

}  // namespace
}  // namespace kelto::uibench
