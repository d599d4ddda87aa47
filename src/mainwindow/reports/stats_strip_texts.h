#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/stat_card_text.h"
#include "reporting/period.h"
#include "reporting/report_data.h"

// The six cards at the top of a report, from the period and the loaded report alone. Dates and
// weekdays follow the calendar's locale, numbers and percentages `numbersLocale`.
namespace kelto::StatsStripTexts {

// The label of a clock hour, as the hourly chart writes it.
using HourLabel = std::function<QString(int hour)>;

struct Inputs {
    const Calendar& calendar;
    std::string numbersLocale;
    HourLabel hourLabel;
};

// Tracked, In Projects or Daily Average, Focus, Switches, Active (a day only), Busiest Hour,
// Longest Streak (not for a day): six cards for every period.
std::vector<StatCardText> cards(const PeriodSelection& selection, const ReportData& data,
                                const Inputs& in);

// "▲ 12%", "▼ 100%" or "= 0%": current / reference − 1, half a percent either way counting as
// no change.
QString change(double current, double reference, const std::string& numbersLocale);
// A whole percentage, or "–" for none.
QString percent(std::optional<double> fraction, const std::string& numbersLocale);
// The Tracked card's comparison with the previous period, or with the usual total of the
// weekday for a day.
QString comparison(const PeriodSelection& selection, const ReportData& data, const Inputs& in);
// Switches an hour; none under a quarter of an hour tracked.
std::optional<QString> switchRate(const ActivityStats& stats, const std::string& numbersLocale);
// "9:05 AM–5:47 PM", or "–" without activity.
QString activeRange(const ActivityStats& stats, const Calendar& calendar);
// From the hour's label to the next hour's, 23 running to 0.
QString hourRange(int hour, const HourLabel& hourLabel);

}  // namespace kelto::StatsStripTexts
