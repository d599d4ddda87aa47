// Building and painting a year's report charts from a report already loaded, as the reports
// screen does on the GUI thread after each new value: the monthly project stack chart, the app
// chart (bars and donut), the hourly chart and the year heatmap, laid out at a window's width
// and painted offscreen.
//
//     report_charts_bench --dataset=PATH [benchmark flags]     (aim: under 50 ms together)

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <filesystem>

#include "dataset_main.h"
#include "db/pool.h"
#include "mainwindow/reports/app_usage_chart.h"
#include "mainwindow/reports/hourly_chart.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/year_heatmap.h"
#include "platform/fake/fake_user_defaults.h"
#include "reporting/report_data.h"
#include "shell/kit/preferences.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

// Set from the --dataset flag by runWithDataset before any benchmark runs; Year reads it on first
// use.
fs::path datasetPath;

// Builds one QApplication, on first call only, and never deletes it. The offscreen platform is set
// before construction so widgets can be laid out and rendered without a display. argc and argv are
// static because QApplication keeps references to them for its lifetime.
QApplication& application() {
    static int argc = 1;
    static char name[] = "report_charts_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The newest year of the set, loaded once.
struct Year {
    Calendar calendar{"Europe/Berlin", "en_US"};
    DateInterval interval;
    ReportData data;

    // Opens its own pool, takes "now" from the newest segment's end, and loads the whole year on
    // one connection. The pool is released when the constructor returns, so charts work only from
    // the loaded ReportData.
    Year() {
        auto pool = db::Pool::open(datasetPath, AppDatabase::configuration());
        const Date now = pool->read([](db::Connection& db) {
            return dateFromSecondsSince1970(
                *db::fetchOne<double>(db, "SELECT MAX(ended_at) FROM activity_segment"));
        });
        const PeriodSelection selection{Period::year, now};
        interval = selection.interval(calendar);
        data = pool->read([&](db::Connection& db) {
            return ReportQueries::load(db, selection, now, calendar);
        });
    }
};

// Loaded on first call, which BM_YearCharts makes before its timing loop, so the database load is
// never timed.
const Year& year() {
    static const Year loaded;
    return loaded;
}

// Lays the widget out at width 1000, using heightForWidth when it returns a positive height and
// sizeHint otherwise. It then clears the shared image so each chart paints onto a transparent
// canvas.
void paint(QWidget& widget, QImage& image) {
    widget.resize(1000, widget.heightForWidth(1000) > 0 ? widget.heightForWidth(1000)
                                                        : widget.sizeHint().height());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter);
}

// Each iteration rebuilds all four widgets from the loaded data, so the time covers bucketing,
// layout and painting together.
void BM_YearCharts(benchmark::State& state, AppChartStyle style) {
    application();
    const Year& y = year();
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences(defaults);
    // Set before the loop; AppUsageChart and HourlyChart both take these preferences, and the two
    // registrations below differ only in this style.
    preferences.set(UIPreferences::appChartStyle, style);
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // One series is shared by the stack chart and the hourly chart.
        const ProjectSeries series(y.data.projects);
        ProjectStackChart months;
        months.setBuckets(projectBuckets(y.data, CalendarUnit::month, y.interval, series, y.calendar),
                          CalendarUnit::month, y.interval, series, y.calendar);
        AppUsageChart apps(preferences);
        apps.setUsage(y.data.appUsage);
        HourlyChart hours("By Hour", preferences);
        hours.setData(HourlyChartData::views(
            HourlyInput::of(y.data.hourlyByProject, y.data.hourlyByApp, y.data.appUsage), series,
            y.calendar));
        YearHeatmap days;
        days.setCells(HeatmapLayout::cells(y.interval, y.data.daily(), y.calendar), y.calendar);
        // Painted one after another into the same image, each clearing what the previous one drew.
        for (QWidget* widget : std::initializer_list<QWidget*>{&months, &apps, &hours, &days}) {
            paint(*widget, image);
        }
        benchmark::DoNotOptimize(image.bits());
    }
}

BENCHMARK_CAPTURE(BM_YearCharts, bars, AppChartStyle::bars)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearCharts, donut, AppChartStyle::donut)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    return kelto::bench::runWithDataset(argc, argv, "report_charts_bench", kelto::datasetPath);
}
