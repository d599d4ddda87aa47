/*
 * Builds one synthetic year of segments, with per-day totals, on first use and times
 * ActivityStats, DailyStats and both together over it. The seed is fixed, so every run measures
 * the same data.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "core/day_key.h"
#include "reporting/activity_stats.h"
#include "reporting/daily_stats.h"

namespace kelto {
namespace {

// A year of activity in Berlin: 300 000 segments of 30 apps and 20 projects (a fifth of the
// time unassigned), about 820 a day from 08:00, with short gaps and now and then a long pause.
struct SyntheticYear {
    Calendar calendar{"Europe/Berlin", "de_DE"};
    std::vector<StatSegment> segments;
    std::map<std::string, double> daily;
    std::vector<Date> days;

    SyntheticYear() {
        constexpr int kSegments = 300'000;
        days = calendar.starts(CalendarUnit::day,
                               {calendar.date(2024, 1, 1), calendar.date(2025, 1, 1)});
        // 2024 has 366 days: 300000 / 366 = 819, plus one gives 820. 366 × 820 = 300120 is more
        // than kSegments, so the inner loop's size check stops the last day short.
        const int perDay = kSegments / static_cast<int>(days.size()) + 1;

        std::mt19937_64 random(20240101);
        // Project values 20 to 24 become unassigned below, 5 of 25, a fifth. Lengths run 5–100 s
        // and gaps 0–30 s.
        std::uniform_int_distribution<int> app(0, 29), project(0, 24), length(5, 100), gap(0, 30);
        std::uniform_int_distribution<int> pause(0, 99);
        segments.reserve(kSegments);
        for (Date day : days) {
            const std::string key = DayKey::string(day, calendar);
            // Each day's segments start 8 h after the day's start and run back to back from there.
            Date t = day + 8 * 3600.0;
            for (int i = 0; i < perDay && static_cast<int>(segments.size()) < kSegments; ++i) {
                const int p = project(random);
                const Date end = t + static_cast<double>(length(random));
                segments.push_back(
                    StatSegment{"app." + std::to_string(app(random)),
                                p < 20 ? std::optional(std::to_string(p)) : std::nullopt, t, end});
                // Totals are credited to the day the segment was generated for, keyed by DayKey,
                // even if the running time has passed midnight.
                daily[key] += secondsBetween(t, end);
                // One gap in 100 (pause == 0) is a 600 s pause instead of a short gap.
                t = end + static_cast<double>(pause(random) == 0 ? 600 : gap(random));
            }
        }
    }
};

const SyntheticYear& year() {
    static const SyntheticYear data;
    return data;
}

void BM_ActivityStats(benchmark::State& state) {
    const auto& data = year();
    for (auto _ : state) benchmark::DoNotOptimize(ActivityStats(data.segments, data.calendar));
}

void BM_DailyStats(benchmark::State& state) {
    const auto& data = year();
    for (auto _ : state) benchmark::DoNotOptimize(DailyStats(data.daily, data.days, data.calendar));
}

void BM_ActivityAndDailyStats(benchmark::State& state) {
    const auto& data = year();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ActivityStats(data.segments, data.calendar));
        benchmark::DoNotOptimize(DailyStats(data.daily, data.days, data.calendar));
    }
    // Reports the row count, 300000, beside the time.
    state.counters["segments"] = static_cast<double>(data.segments.size());
}

BENCHMARK(BM_ActivityStats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyStats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivityAndDailyStats)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto
