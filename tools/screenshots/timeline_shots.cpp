// The Timeline section on the fixture's busiest recent day: chronological and by app, zoomed
// out and in, the inspector on a block of several segments, and with calendar events.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "calendar/calendar_service.h"
#include "mainwindow/main_window_view.h"
#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "core/activity_segment.h"
#include "platform/fake/fake_event_store.h"
#include "shell/kit/plain_text.h"
#include "shell/ui_preferences.h"
#include "shot.h"

namespace kelto::shots {
namespace {

struct Setup {
    std::string grouping = "chronological";
    double hourHeight = 180;
    bool inspector = false;
    bool events = false;
    // Hours after midnight to scroll to once loaded; the screen's own place when absent.
    std::optional<double> scrollTo = std::nullopt;
    // A browser window title recorded alone on an otherwise empty day, forty days back, shown
    // selected with the tooltip of its block.
    std::optional<std::string> lonelyTitle = std::nullopt;
    QSize size = {1100, 720};
    // Shrunk to the smallest size the screen allows once the inspector shows.
    bool minimumSize = false;
};

// Stores 45 minutes of the browser at 10:00 on the day forty days before now, with `title`.
Date storeLonelySegment(Context& c, const std::string& title) {
    const Date day = c.calendar.startOfDay(c.calendar.adding(CalendarUnit::day, -40, c.now));
    c.database.write([&](SyncWriter& w) {
        ActivitySegment segment;
        segment.id = "lonely-title";
        segment.appID = "com.vendor.browser";
        segment.startedAt = day + 10 * 3600.0;
        segment.endedAt = segment.startedAt + 45 * 60.0;
        segment.windowTitle = title;
        segment.createdAt = segment.endedAt;
        w.save(segment);
    });
    return day + 12 * 3600.0;
}

// The tooltip the block at the middle of the selected block shows, where it shows.
void showBlockToolTip(TimelineScreen* s) {
    auto* lanes = s->canvas()->lanes();
    for (const auto& placed : lanes->layout().blocks) {
        if (!placed.selected) continue;
        const QPointF at = placed.rect.center();
        auto* tip = new QLabel(kit::tooltipText(lanes->toolTipAt(at)), s);
        tip->setTextFormat(Qt::RichText);
        tip->setForegroundRole(QPalette::ToolTipText);
        tip->setBackgroundRole(QPalette::ToolTipBase);
        tip->setAutoFillBackground(true);
        tip->setFrameShape(QFrame::Box);
        tip->setMargin(4);
        tip->adjustSize();
        tip->move(lanes->mapTo(s, at.toPoint()) + QPoint(12, 18));
        tip->show();
        return;
    }
}

platform::StoredEvent storedEvent(std::string id, std::string title, Date start, double minutes,
                                  bool allDay = false) {
    platform::StoredEvent e;
    e.eventIdentifier = id;
    e.calendarItemIdentifier = id;
    e.calendarID = "work";
    e.title = std::move(title);
    e.start = start;
    e.end = start + minutes * 60;
    e.isAllDay = allDay;
    return e;
}

// The calendar service of one shot, kept alive by the screen.
CalendarService* calendarWithEvents(Context& c, QObject* owner) {
    auto store = std::make_shared<platform::FakeEventStore>();
    store->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.78, 0.35}, false}});
    const auto day = c.calendar.dateInterval(CalendarUnit::day, c.now).value().start;
    auto at = [&](double hours) { return day + hours * 3600; };
    auto standup = storedEvent("standup", "Standup", at(13.5), 15);
    standup.location = "Room 2";
    auto review = storedEvent("review", "Design review", at(14), 60);
    review.url = "https://meet.example.org/review";
    store->setEvents({standup, review, storedEvent("pairing", "Pairing on the importer", at(14.5), 90),
                      storedEvent("lunch", "Lunch", at(12), 45),
                      storedEvent("offsite", "Team offsite planning", day, 24 * 60, true)});
    return new CalendarService(c.database, store, owner);
}

Shot timeline(Context& c, const Setup& setup) {
    c.defaults.set(UIPreferences::timelineGrouping.key, setup.grouping);
    c.defaults.set(UIPreferences::timelineHourHeight.key, setup.hourHeight);
    c.defaults.set(UIPreferences::showCalendarOnTimeline.key, setup.events);
    auto holder = std::make_unique<QObject>();
    CalendarService* calendar = setup.events ? calendarWithEvents(c, holder.get()) : nullptr;
    const Date shown = setup.lonelyTitle ? storeLonelySegment(c, *setup.lonelyTitle) : c.now;
    auto screen = std::make_unique<TimelineScreen>(c.database, calendar, c.preferences, c.workspace,
                                                   c.environment(),
                                                   PeriodSelection{Period::day, shown});
    holder->setParent(screen.get());
    holder.release();
    TimelineScreen* s = screen.get();
    const bool wantsInspector = setup.inspector || setup.lonelyTitle;
    const bool wantsToolTip = setup.lonelyTitle.has_value();
    const bool wantsEvents = setup.events;
    const bool wantsMinimum = setup.minimumSize;
    const std::optional<Date> scrollTo =
        setup.scrollTo ? std::optional(c.calendar.startOfDay(c.now) + *setup.scrollTo * 3600)
                       : std::nullopt;
    Shot shot{std::move(screen), setup.size, {}};
    shot.ready = [s, wantsInspector, wantsEvents, wantsToolTip, wantsMinimum, scrollTo,
                  scrolled = false, tipShown = false, shrunk = false]() mutable {
        const auto& state = s->model().state();
        if (!state.data.isLoaded) return false;
        if (wantsEvents && state.events.empty()) return false;
        if (scrollTo && !scrolled) {
            const auto& layout = s->canvas()->lanes()->layout();
            s->canvas()->scrollArea()->verticalScrollBar()->setValue(
                static_cast<int>(layout.y(*scrollTo)));
            scrolled = true;
            return false;
        }
        if (wantsInspector && state.selectedSegmentIDs.empty()) {
            // The block of most segments.
            const TimelineBlock* best = nullptr;
            for (const auto& b : s->canvas()->lanes()->layout().blocks) {
                if (!best || b.block.segments().size() > best->segments().size()) best = &b.block;
            }
            if (best) s->model().select(best, false);
            return false;
        }
        if (wantsMinimum && !shrunk) {
            s->resize(s->minimumSizeHint());
            shrunk = true;
            return false;
        }
        if (wantsToolTip && !tipShown) {
            showBlockToolTip(s);
            tipShown = true;
            return false;
        }
        return true;
    };
    return shot;
}

const Registrar chronological("timeline-day", [](Context& c) { return timeline(c, {}); });
const Registrar byApp("timeline-day-by-app", [](Context& c) {
    return timeline(c, {.grouping = "byApp"});
});
const Registrar zoomedOut("timeline-day-zoomed-out", [](Context& c) {
    return timeline(c, {.hourHeight = 40});
});
const Registrar zoomedIn("timeline-day-zoomed-in", [](Context& c) {
    return timeline(c, {.hourHeight = 1440, .scrollTo = 14.0});
});
// Opened at the highest zoom: now, and an hour label, in view.
const Registrar zoomedInOpened("timeline-day-zoomed-in-opened", [](Context& c) {
    return timeline(c, {.hourHeight = 1440});
});
// A narrow window with the inspector open: the calendar lane gives way to the activity.
const Registrar narrow("timeline-day-narrow", [](Context& c) {
    return timeline(c, {.inspector = true, .events = true, .size = {800, 700}});
});
const Registrar narrowest("timeline-day-narrowest", [](Context& c) {
    return timeline(c, {.grouping = "byApp", .inspector = true, .events = true, .size = {640, 500}});
});
// The smallest the screen goes, inspector and calendar shown, zoomed in: the activity lane
// keeps its width and the axis two times in view.
const Registrar minimum("timeline-day-minimum-size", [](Context& c) {
    return timeline(c, {.hourHeight = 1440, .inspector = true, .events = true, .minimumSize = true});
});
const Registrar inspector("timeline-inspector", [](Context& c) {
    return timeline(c, {.inspector = true});
});
// A title that turns its end around with a right-to-left override: it shows as written, and
// the times beside it keep their order.
const Registrar spoofedTitle("timeline-inspector-right-to-left-override", [](Context& c) {
    return timeline(c, {.lonelyTitle = "Q3 \u202Egpj.exe report"});
});
// The section as the main window shows it, with the Inspector toggle in the window's toolbar;
// also at the window's smallest, a block selected in the open inspector.
Shot timelineWindow(Context& c, bool minimumSize) {
    auto view = std::make_unique<MainWindowView>(
        MainWindowServices{std::nullopt, &c.database, nullptr, &c.preferences, &c.workspace,
                           &c.pastActivity},
        c.environment());
    view->setScreenFactory(SidebarItem::timeline, TimelineScreen::factory());
    view->model().setSection(SidebarItem::timeline);
    MainWindowView* v = view.get();
    Shot shot{std::move(view), {1100, 720}, {}};
    shot.ready = [v, minimumSize, shrunk = false]() mutable {
        auto* screen = dynamic_cast<TimelineScreen*>(v->screen());
        if (!screen || !screen->model().state().data.isLoaded) return false;
        if (!minimumSize || shrunk) return true;
        if (!screen->model().state().showsInspector) {
            const auto& blocks = screen->canvas()->lanes()->layout().blocks;
            if (!blocks.empty()) screen->model().select(&blocks.back().block, false);
            return false;
        }
        // Once the open inspector counts in the window's smallest size.
        v->resize(v->minimumSizeHint());
        shrunk = true;
        return false;
    };
    return shot;
}

const Registrar window("timeline-main-window", [](Context& c) { return timelineWindow(c, false); });
const Registrar windowMinimum("timeline-main-window-minimum-size",
                              [](Context& c) { return timelineWindow(c, true); });

const Registrar events("timeline-calendar-events", [](Context& c) {
    return timeline(c, {.events = true});
});

}  // namespace
}  // namespace kelto::shots
