/*
 * Builds the texts of three statistic cards from the stats' optional periods: busiest day, week
 * and month, in that order. Each card's value is the period's total duration. Its detail is a
 * label of the period's start, made by that card's own formatter. A period with no value shows
 * only a dash.
 */
#include "mainwindow/reports/busiest_period_cards.h"

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"

namespace kelto::BusiestPeriodCards {

std::vector<StatCardText> cards(const DailyStats& stats, const Calendar& calendar) {
    // The detail formatter is called only when the period exists.
    auto card = [&](std::string_view title, const std::optional<PeriodTotal>& period, auto detail) {
        if (!period) return StatCardText{std::string(title), QStringLiteral("\u2013"), {}, {}};
        return StatCardText{
            std::string(title), kit::format::duration(period->seconds), detail(period->start), {}};
    };
    return {
        card("Busiest Day", stats.busiestDay,
             [&](Date start) { return kit::format::date(start, "EEEdMMM", calendar); }),
        card("Busiest Week", stats.busiestWeek,
             [&](Date start) {
                 return kit::L("Week of %@", kit::format::date(start, "dMMM", calendar));
             }),
        card("Busiest Month", stats.busiestMonth,
             [&](Date start) { return kit::format::date(start, "MMMM", calendar); }),
    };
}

}  // namespace kelto::BusiestPeriodCards
