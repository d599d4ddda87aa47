// The timeline's layout and painting of a busy day: 5 000 segments of 30 apps, 20 calendar
// events and a work-hours schedule of three windows, at the three zoom levels.
//
//     timeline_bench                 (aims: layout under 5 ms, painting a screen under 10 ms)

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_lanes.h"

namespace kelto {
namespace {

// Builds one QApplication on first call and keeps it for the whole run. The offscreen platform is
// set before construction so the widgets can render without a display. argc and argv are static
// because QApplication keeps references to them for its lifetime.
QApplication& application() {
    static int argc = 1;
    static char name[] = "timeline_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

const Calendar& berlin() {
    static const Calendar calendar("Europe/Berlin");
    return calendar;
}

// The fixed seed of 42 makes every call build the same day. Segments start at 07:00 and last 1 s
// plus an exponential draw with a mean of 14 s. Each is followed by a 1 s gap, or a 300 s gap
// after every 50th. The expected span is about 5 000 × 16 + 100 × 299 ≈ 110 000 s, more than the
// rest of the day, so the later segments fall past in.day.end.
TimelineCanvasInput busyDay(TimelineGrouping grouping) {
    TimelineCanvasInput in;
    const Date start = berlin().date(2025, 12, 10);
    in.day = {start, berlin().date(2025, 12, 11)};
    std::mt19937 random(42);
    std::uniform_int_distribution<int> app(0, 29);
    std::exponential_distribution<double> length(1 / 14.0);
    Date cursor = start + 7 * 3600.0;
    for (int i = 0; i < 5000; ++i) {
        TimelineSegment s;
        s.id = "0190a5c2-7d1e-7c3a-9b1e-" + std::to_string(100000000000 + i);
        const int a = app(random);
        s.appID = "org.example.app" + std::to_string(a);
        s.appName = "Application " + std::to_string(a);
        s.startedAt = cursor;
        s.endedAt = cursor + 1 + length(random);
        s.contextType = ContextType::url;
        s.contextValue = "https://example.com/page/" + std::to_string(i);
        s.contextDomain = "example.com";
        // Every third segment belongs to one of the five projects created below, chosen by app
        // index modulo 5.
        if (i % 3 == 0) s.projectID = "p" + std::to_string(a % 5);
        cursor = s.endedAt + (i % 50 == 0 ? 300 : 1);
        in.segments.push_back(std::move(s));
    }
    for (int p = 0; p < 5; ++p) {
        Project project;
        project.id = "p" + std::to_string(p);
        project.name = "Project " + std::to_string(p);
        project.colorHex = "#3478F6";
        in.projects.emplace(project.id, project);
    }
    for (int e = 0; e < 20; ++e) {
        CalendarEvent event;
        event.id = "event" + std::to_string(e);
        event.title = "Meeting " + std::to_string(e);
        // Events start at 08:00 and then every half hour, each lasting 45 minutes. Neighbouring
        // events therefore overlap by 15 minutes, and the last one starts at 17:30.
        event.start = start + (8 + e * 0.5) * 3600;
        event.end = event.start + 45 * 60;
        in.events.push_back(event);
    }
    in.showsCalendar = true;
    // The second and third fields are minutes of the day, giving windows of 08:00–12:00,
    // 13:00–17:00 and 20:00–22:00.
    in.workHours = WeeklySchedule({{4, 8 * 60, 12 * 60}, {4, 13 * 60, 17 * 60}, {4, 20 * 60, 22 * 60}});
    in.grouping = grouping;
    return in;
}

void BM_Layout(benchmark::State& state) {
    // Argument 1 picks the grouping and argument 0 the hour height. The 15:20 "now" is fixed so
    // the layout is identical on every iteration.
    auto in = busyDay(state.range(1) ? TimelineGrouping::byApp : TimelineGrouping::chronological);
    in.hourHeight = static_cast<double>(state.range(0));
    const Date now = berlin().date(2025, 12, 10, 15, 20);
    for (auto _ : state) {
        auto layout = TimelineCanvasLayout::make(in, 1000, now, berlin());
        benchmark::DoNotOptimize(layout.blocks.size());
    }
}
// Three heights times two groupings give six runs.
BENCHMARK(BM_Layout)
    ->ArgsProduct({{40, 180, 1440}, {0, 1}})
    ->ArgNames({"hourHeight", "byApp"})
    ->Unit(benchmark::kMillisecond);

// One window-full of the lanes, in the middle of the day.
void BM_PaintScreen(benchmark::State& state) {
    application();
    auto in = busyDay(TimelineGrouping::chronological);
    in.hourHeight = static_cast<double>(state.range(0));
    // A fixed clock keeps the painted "now" identical on every iteration.
    TimelineLanes lanes(kit::Environment{[] { return berlin().date(2025, 12, 10, 15, 20); }, berlin});
    lanes.setInput(in);
    lanes.resize(1000, lanes.minimumHeight());
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    // This centres the 800-row window on the middle of the lanes, clamped at 0. For example, a
    // minimum height of 4 320 gives a top of 1 760.
    const int top = std::max(0, lanes.minimumHeight() / 2 - 400);
    for (auto _ : state) {
        image.fill(Qt::white);
        lanes.render(&image, QPoint(), QRegion(0, top, 1000, 800));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintScreen)->Arg(40)->Arg(180)->Arg(1440)->ArgName("hourHeight")->Unit(benchmark::kMillisecond);

// The floor: the same window of a day without segments or events.
void BM_PaintEmptyScreen(benchmark::State& state) {
    application();
    auto in = busyDay(TimelineGrouping::chronological);
    in.segments.clear();
    in.events.clear();
    TimelineLanes lanes(kit::Environment{[] { return berlin().date(2025, 12, 10, 15, 20); }, berlin});
    lanes.setInput(in);
    // The lanes are made at least 800 tall so that the whole render region lies inside them.
    lanes.resize(1000, std::max(800, lanes.minimumHeight()));
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        lanes.render(&image, QPoint(), QRegion(0, 0, 1000, 800));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintEmptyScreen)->Unit(benchmark::kMillisecond);

void BM_GapExplanation24Hours(benchmark::State& state) {
    const auto in = busyDay(TimelineGrouping::chronological);
    // A gap covering the whole day, so the explanation has to go through all three work-hour
    // windows.
    const TimelineGap gap{in.day.start, in.day.end};
    for (auto _ : state) benchmark::DoNotOptimize(gap.explanation(in.workHours, berlin()));
}
BENCHMARK(BM_GapExplanation24Hours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto
