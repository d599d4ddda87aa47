/*
 * Checks the texts of the reports' stats strip and busiest-period cards, built from ReportData or
 * DailyStats with a calendar, a locale and an hour-label function. Change arrows, percentages,
 * switch rates and card values are compared per locale. testHourLabel stands in for the hour
 * label, so hour texts stay apart from the locale's clock format. Each card is flattened to
 * title|value|detail for comparison.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/busiest_period_cards.h"
#include "mainwindow/reports/stats_strip_texts.h"

namespace kelto {
namespace {

using namespace StatsStripTexts;

QString u(const char* text) {
    // Expected texts hold arrows, en dashes and no-break spaces, so they are read as UTF-8.
    return QString::fromUtf8(text);
}

QString testHourLabel(int hour) {
    return QString("h%1").arg(hour);
}

TEST(StatsStripTexts, ChangePercentAndRateFollowTheLocale) {
    struct Case {
        QString text;
        const char* expected;
    } cases[] = {
        {change(100, 100, "en_US"), "= 0%"},
        {change(100.4, 100, "en_US"), "= 0%"},  // within half a percent
        {change(100.6, 100, "en_US"), "▲ 1%"},
        {change(99.4, 100, "en_US"), "▼ 1%"},
        {change(112, 100, "en_US"), "▲ 12%"},
        {change(0, 100, "en_US"), "▼ 100%"},
        {change(112, 100, "de_DE"), "▲ 12\u00A0%"},
        {percent(0.756, "en_US"), "76%"},
        {percent(std::nullopt, "en_US"), "–"},
        {hourRange(23, testHourLabel), "h23–h0"},
        {hourRange(9, testHourLabel), "h9–h10"},
    };
    // Each failure names its expected text.
    for (const auto& c : cases) EXPECT_EQ(c.text, u(c.expected)) << c.expected;

    // Tracked seconds and switch count give the rate per hour: 900 seconds are a quarter hour, so
    // 10 switches give 40 an hour, and 126 over 10 hours gives 12.6, shown as 13. A nullopt
    // expectation means no rate is shown.
    struct Rate {
        double tracked;
        std::int64_t switches;
        const char* locale;
        std::optional<const char*> expected;
    } rates[] = {
        {899, 10, "en_US", std::nullopt},  // under a quarter of an hour
        {900, 10, "en_US", "40 an hour"},  // exactly a quarter
        {3600, 0, "en_US", "0 an hour"},
        {360000, 994, "en_US", "9.9 an hour"},  // 9.94: one fraction digit under 10
        {36000, 126, "en_US", "13 an hour"},  // 12.6: none from 10 on
        {7200, 9, "de_DE", "4,5 an hour"},
    };
    for (const auto& r : rates) {
        ActivityStats stats;
        stats.trackedSeconds = r.tracked;
        stats.switches = r.switches;
        const auto text = switchRate(stats, r.locale);
        // Presence must agree before the text itself is compared.
        ASSERT_EQ(text.has_value(), r.expected.has_value()) << r.tracked;
        if (text) {
            EXPECT_EQ(*text, u(*r.expected));
        }
    }
}

struct CardsCase {
    const char* locale;
    Period period;
    // Title, value and detail of each card, joined by "|".
    std::vector<const char*> expected;
};

// A missing detail prints as a hyphen, which keeps it apart from the en dash that marks a missing
// value.
QString joined(const StatCardText& c) {
    return QString::fromStdString(c.title) + '|' + c.value + '|' + c.detail.value_or("-");
}

std::vector<QString> joined(const std::vector<StatCardText>& cards) {
    std::vector<QString> out;
    for (const auto& c : cards) out.push_back(joined(c));
    return out;
}

TEST(StatsStripTexts, TheSixCardsOfAnEmptyAndOfAFullReport) {
    // A fixed zone and locale make the Tuesday at noon and the times of day come out the same on
    // every machine.
    const Calendar us("America/New_York", "en_US");
    const Date tuesday = us.date(2024, 5, 14, 12);
    ReportData empty;
    empty.isLoaded = true;
    // An empty but loaded report: the day view has In Projects and Active cards, while the week
    // and year views have Daily Average and Longest Streak in their place.
    const CardsCase emptyCases[] = {
        {"en_US",
         Period::day,
         {"Tracked|0s|No average yet", "In Projects|–|0s", "Focus|–|-", "Switches|0|-",
          "Active|–|-", "Busiest Hour|–|-"}},
        {"en_US",
         Period::week,
         {"Tracked|0s|None last week", "Daily Average|–|0 active days", "Focus|–|-", "Switches|0|-",
          "Busiest Hour|–|-", "Longest Streak|0 days|Days in a row"}},
        {"en_US",
         Period::year,
         {"Tracked|0s|None last year", "Daily Average|–|0 active days", "Focus|–|-", "Switches|0|-",
          "Busiest Hour|–|-", "Longest Streak|0 days|Days in a row"}},
    };
    for (const auto& c : emptyCases) {
        const Inputs in{us, c.locale, testHourLabel};
        std::vector<QString> expected;
        for (const char* e : c.expected) expected.push_back(u(e));
        EXPECT_EQ(joined(cards({c.period, tuesday}, empty, in)), expected);
    }

    ReportData full;
    full.isLoaded = true;
    full.appUsage = {{"mail", "Mail", 5400}, {"web", "Web", 1800}};
    full.stats.trackedSeconds = 7200;
    full.stats.assignedSeconds = 5400;
    full.stats.focusedSeconds = 3600;
    full.stats.longestStretch = 3000;
    full.stats.switches = 1234;
    full.stats.firstActivity = us.date(2024, 5, 14, 9, 5);
    full.stats.lastActivity = us.date(2024, 5, 14, 17, 47);
    full.stats.secondsByHour = {{9, 1200}, {23, 3000}};
    full.dailyStats.activeDays = 3;
    full.dailyStats.totalSeconds = 10800;
    full.dailyStats.longestStreak = 2;
    full.previousTotal = 6400;
    full.weekdayAverage = 8000;
    // Worked values: 7200 against the weekday average of 8000 is 10% under; 5400 of 7200 assigned
    // is 75%; 3600 focused is 50%; 1234 switches over two hours are 617 an hour; 9:05 to 17:47
    // spans 8h 42m; hour 23's 3000 seconds are 50m. For the month, 7200 against the previous 6400
    // is 12.5% over, shown as 12%, and 10800 over 3 active days is 1h 00m.
    const CardsCase fullCases[] = {
        {"en_US",
         Period::day,
         {"Tracked|2h 00m|▼ 10% vs usual Tuesday", "In Projects|75%|1h 30m",
          "Focus|50%|Longest 50m", "Switches|1,234|617 an hour",
          "Active|9:05\u202FAM–5:47\u202FPM|Over 8h 42m", "Busiest Hour|h23–h0|50m"}},
        {"de_DE",
         Period::month,
         {"Tracked|2h 00m|▲ 12\u00A0% vs last month", "Daily Average|1h 00m|3 active days",
          "Focus|50\u00A0%|Longest 50m", "Switches|1.234|617 an hour", "Busiest Hour|h23–h0|50m",
          "Longest Streak|2 days|Days in a row"}},
    };
    for (const auto& c : fullCases) {
        const Inputs in{us, c.locale, testHourLabel};
        std::vector<QString> expected;
        for (const char* e : c.expected) expected.push_back(u(e));
        EXPECT_EQ(joined(cards({c.period, tuesday}, full, in)), expected) << c.locale;
    }
    // The weekday of the comparison is the calendar's.
    const Calendar de("Europe/Berlin", "de_DE");
    // The same numbers as the day case above, now with the German calendar and locale.
    EXPECT_EQ(comparison({Period::day, tuesday}, full, {de, "de_DE", testHourLabel}),
              u("▼ 10\u00A0% vs usual Dienstag"));
}

TEST(BusiestPeriodCards, NameTheBusiestDayWeekAndMonthOrDashes) {
    const Calendar us("America/New_York", "en_US");
    DailyStats stats;
    // Reads the cards anew on each call, so the stats can be filled in between.
    auto texts = [&] { return joined(BusiestPeriodCards::cards(stats, us)); };
    // A default DailyStats has no busiest periods, so every card shows dashes.
    EXPECT_EQ(texts(), (std::vector<QString>{u("Busiest Day|–|-"), u("Busiest Week|–|-"),
                                             u("Busiest Month|–|-")}));
    stats.busiestDay = PeriodTotal{us.date(2025, 3, 4), 3600};
    stats.busiestWeek = PeriodTotal{us.date(2024, 12, 29), 7200};  // a week begun last year
    // 36000 seconds are 10h 00m; the month card names just the month.
    stats.busiestMonth = PeriodTotal{us.date(2025, 3, 1), 36000};
    EXPECT_EQ(texts(), (std::vector<QString>{u("Busiest Day|1h 00m|Tue, Mar 4"),
                                             u("Busiest Week|2h 00m|Week of Dec 29"),
                                             u("Busiest Month|10h 00m|March")}));
}

}  // namespace
}  // namespace kelto
