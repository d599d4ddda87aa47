// The timeline's painters on their own, without the screen: blocks, gaps, the hour axis and grid
// and the now line at 40, 180 and 1 440 points per hour, calendar events of every label size
// and the all-day strip.

#include <QPainter>
#include <QWidget>

#include "mainwindow/timeline/all_day_strip.h"
#include "mainwindow/timeline/calendar_event_block_view.h"
#include "mainwindow/timeline/hatched_rectangle.h"
#include "mainwindow/timeline/hour_axis.h"
#include "mainwindow/timeline/hour_grid.h"
#include "mainwindow/timeline/now_line.h"
#include "mainwindow/timeline/timeline_block_view.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "shell/kit/app_icon_view.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// Builds one segment. The app id gets the "org.example." prefix while the name stays bare, and the
// end is start plus minutes times 60 seconds (40 minutes ends 2 400 s later). A segment without a
// title gets no context.
TimelineSegment piece(std::string id, std::string app, Date start, double minutes,
                      std::optional<std::string> title, std::optional<std::string> project = {}) {
    TimelineSegment s;
    s.id = std::move(id);
    s.appID = "org.example." + app;
    s.appName = std::move(app);
    s.startedAt = start;
    s.endedAt = start + minutes * 60;
    if (title) {
        s.contextType = ContextType::title;
        s.contextValue = title;
    }
    s.projectID = std::move(project);
    return s;
}

// Builds an event with a fixed green colour, ending minutes times 60 seconds after start.
CalendarEvent meeting(std::string id, std::string title, Date start, double minutes) {
    CalendarEvent e;
    e.id = std::move(id);
    e.title = std::move(title);
    e.start = start;
    e.end = start + minutes * 60;
    e.colorHex = "#34C759";
    return e;
}

// Builds fixed sample data once in the constructor, and paints it at three zoom levels plus one
// column of events on every paint.
class PainterSheet : public QWidget {
public:
    PainterSheet(const Calendar& calendar, Date now) : calendar_(calendar) {
        setAutoFillBackground(true);
        // Assumes the calendar yields a day interval around now; value() on an empty result fails
        // here.
        const auto day = calendar.dateInterval(CalendarUnit::day, now).value();
        // Every time falls on 10 December 2025, the day of the fixture's now, so the samples land
        // inside input_.day.
        auto at = [&](int h, int m) { return calendar.date(2025, 12, 10, h, m); };
        input_.day = day;
        // Each sample covers one edge case. One title carries markup, one block lasts 4 minutes,
        // one lasts 1 minute with no title, one title has 10 000 characters, and one name and
        // title are escaped Unicode. A 21-minute hole separates b (ends 9:44) from c (starts
        // 10:05).
        input_.segments = {
            piece("a", "Mail", at(9, 0), 40, "Inbox \u2013 <b>3 unread</b>", "p1"),
            piece("b", "Firefox", at(9, 40), 4, "example.com"),
            piece("c", "Terminal", at(10, 5), 28, "~/src/kelto"),
            piece("d", "Terminal", at(10, 33), 1, std::nullopt),
            piece("e", "Editor", at(10, 40), 80, std::string(10000, 'x'), "p2"),
            piece("f", "\u0645\u062D\u0631\u0631", at(12, 5), 25, "\u0645\u0644\u0641 \u0627\u0644\u0645\u0634\u0631\u0648\u0639"),
        };
        Project client;
        client.id = "p1";
        client.colorHex = "#FF9500";
        // Starts as a copy of client, then takes its own id and colour.
        Project site = client;
        site.id = "p2";
        site.colorHex = "#AF52DE";
        input_.projects = {{"p1", client}, {"p2", site}};
        input_.selectedSegmentIDs = {"c"};
        // Now at 11:20 falls inside segment e (10:40 to 12:00).
        now_ = at(11, 20);
        for (double minutes : {4.0, 6.0, 12.0, 14.0, 17.0, 25.0, 60.0}) {
            // The ids come from the count so far, m0 to m6. Even-numbered events get a location
            // and odd-numbered ones a url.
            auto e = meeting("m" + std::to_string(events_.size()),
                             "Planning with a rather long title that wraps", at(9, 0), minutes);
            if (events_.size() % 2 == 0) e.location = "Room 2 \u2013 the one at the end of the hall";
            if (events_.size() % 2 == 1) e.url = "https://meet.example.org/abc";
            events_.push_back(e);
        }
        auto offsite = meeting("x", "Company offsite", at(0, 0), 24 * 60);
        offsite.isAllDay = true;
        auto birthday = meeting("y", "Birthday <b>party</b> & cake", at(0, 0), 24 * 60);
        birthday.isAllDay = true;
        birthday.colorHex = "#FF2D55";
        auto rtl = meeting("z", "\u0627\u062C\u062A\u0645\u0627\u0639 \u0627\u0644\u0641\u0631\u064A\u0642", at(0, 0), 24 * 60);
        rtl.isAllDay = true;
        // Left without a colour, so the strip's fallback colour is drawn.
        rtl.colorHex = std::nullopt;
        allDay_ = {offsite, birthday, rtl};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const TimelineStyle style = TimelineStyle::from(palette());
        const double stripHeight = AllDayStrip::height(style);
        // The axis width is computed once, so all three columns share it.
        const double axisWidth =
            HourAxis::width(HourAxis::widthSamples(input_.day.start, calendar_), style);
        AllDayStrip::paint(painter, QRectF(0, 0, width(), stripHeight), allDay_, 0, axisWidth,
                           style);
        const double top = stripHeight + 8;
        double x = 0;
        // Each column is 300 points wide with a 10-point gutter, at x 0, 310 and 620; the events
        // column then starts at 930 + 10.
        for (double hourHeight : {40.0, 180.0, 1440.0}) {
            // Each column works on a copy, so input_ keeps its own hourHeight.
            TimelineCanvasInput in = input_;
            in.hourHeight = hourHeight;
            auto layout = TimelineCanvasLayout::make(in, 300, now_, calendar_, axisWidth);
            painter.save();
            painter.translate(x, top);
            // At 1 440 points per hour a day is 34 560 points tall, so the clip keeps each column
            // out of its neighbours and below the sheet.
            painter.setClipRect(QRectF(0, 0, 300, height() - top));
            painter.setPen(style.secondary);
            painter.drawText(QRectF(0, 0, 300, 12), Qt::AlignCenter,
                             QString::number(hourHeight) + " pt/h");
            HourAxis::paint(painter, layout.axis, HourAxis::labels(layout.range, calendar_),
                            hourHeight, style);
            const QRectF exposed(0, 0, 300, height());
            HourGrid::paint(painter, layout.lanesArea, layout.range, hourHeight, style, exposed);
            for (const auto& gap : layout.gaps) HatchedRectangle::paint(painter, gap.rect, exposed, style);
            for (const auto& b : layout.blocks) {
                TimelineBlockView::paint(painter, b.rect, b.block,
                                         {b.color, b.selected,
                                          kit::AppIcons::iconOrPlaceholder(b.block.appID(), palette())
                                              .pixmap(13, 13)}, style);
            }
            // nowY is set only when the layout places now inside its range.
            if (layout.nowY) {
                NowLine::paint(painter, QRectF(layout.lanesArea.left(), *layout.nowY - 4,
                                               layout.lanesArea.width(), NowLine::kHeight),
                               style);
            }
            // Undoes this column's translation and clip before the next column is shifted by 310.
            painter.restore();
            x += 310;
        }
        // Events at 180 points per hour: 12, 18, 36, 42, 51, 75 and 180 points tall.
        double y = top + 12;
        for (const auto& e : events_) {
            // A negative duration is clamped to zero. The height is hours times 180 minus 1, so 4
            // minutes gives 240 / 3600 × 180 − 1 = 11 points.
            const double h = std::max(e.end - e.start, Seconds(0)).count() / 3600 * 180 - 1;
            CalendarEventBlockView::paint(painter, QRectF(x + 10, y, 158, h), e,
                                          CalendarEventBlockView::timeRange(e, calendar_), style);
            y += h + 8;
        }
    }

private:
    Calendar calendar_;
    Date now_;
    TimelineCanvasInput input_;
    std::vector<CalendarEvent> events_;
    std::vector<CalendarEvent> allDay_;
};

// No ready check, so the sheet is captured as soon as the event queue is quiet.
const Registrar painters("timeline-painters", [](Context& c) {
    return Shot{std::make_unique<PainterSheet>(c.calendar, c.now), {1130, 900}, {}};
});

}  // namespace
}  // namespace kelto::shots
