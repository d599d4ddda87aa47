/*
 * Builds the texts of a report's statistic cards from a period selection and the loaded report,
 * with helpers that format percentages, changes, rates and time ranges. cards chooses which cards
 * appear by whether the period is a day, and it fills each card's value and detail from these
 * helpers or the kit's formatters. A missing figure shows as an en dash in a value, or as no
 * detail at all. The card draws a missing detail as an empty line.
 */
#include "mainwindow/reports/stats_strip_texts.h"

#include <cmath>

#include "core/date_format.h"
#include "core/number_format.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto::StatsStripTexts {
namespace {

using kit::L;

// The en dash used for every missing value and as the separator inside ranges.
const QString kDash = QStringLiteral("\u2013");

std::optional<QString> durationIfPositive(double seconds, std::string_view key) {
    // The negated test gives no detail for zero, negative values and NaN alike.
    if (!(seconds > 0)) return std::nullopt;
    return L(key, kit::format::duration(seconds));
}

}  // namespace

QString percent(std::optional<double> fraction, const std::string& numbersLocale) {
    if (!fraction) return kDash;
    return kit::format::percent(*fraction, numbersLocale);
}

QString change(double current, double reference, const std::string& numbersLocale) {
    // Example: current 3600 against reference 3200 gives 0.125. That is above 0.005, so the mark
    // is ▲, and the magnitude 0.125 goes to percent. A drop to 0 gives -1, which shows as ▼ 100%.
    const double ratio = current / reference - 1;
    // Within ±0.005 the mark is "=": 3600 against 3590 gives a ratio of about 0.0028, which reads
    // as no change.
    const QString mark = ratio > 0.005    ? QStringLiteral("\u25B2")
                         : ratio < -0.005 ? QStringLiteral("\u25BC")
                                          : QStringLiteral("=");
    return mark + ' ' + percent(std::abs(ratio), numbersLocale);
}

QString comparison(const PeriodSelection& selection, const ReportData& data, const Inputs& in) {
    const double total = data.totalSeconds();
    switch (selection.period) {
        case Period::day: {
            // A missing average, or one of zero or less, gets a fixed text. This also keeps change
            // from ever dividing by zero here.
            if (!data.weekdayAverage || !(*data.weekdayAverage > 0)) return L("No average yet");
            // The anchor date's weekday name, written with the EEEE pattern in the calendar's
            // locale.
            const std::string weekday = DateFormat::skeleton(selection.anchor, "EEEE", in.calendar);
            return change(total, *data.weekdayAverage, in.numbersLocale) + ' ' +
                   L("vs usual %@", weekday);
        }
        case Period::week:
        case Period::month:
        case Period::year: {
            // Both tables are indexed by the period's integer value. Slot 0 is never read, because
            // a day returns in the case above.
            static constexpr std::string_view versus[] = {"", "vs last week", "vs last month",
                                                          "vs last year"};
            static constexpr std::string_view none[] = {"", "None last week", "None last month",
                                                        "None last year"};
            const auto i = static_cast<std::size_t>(selection.period);
            // A previous total of zero or less gets the "None last …" text instead of a change, so
            // the division in change never sees zero.
            if (!(data.previousTotal > 0)) return L(none[i]);
            return change(total, data.previousTotal, in.numbersLocale) + ' ' + L(versus[i]);
        }
    }
    // Reached only for a period value outside the listed cases, and then gives an empty string.
    return {};
}

std::optional<QString> switchRate(const ActivityStats& stats, const std::string& numbersLocale) {
    const double hours = stats.trackedSeconds / 3600;
    // Less than 0.25 hours (900 seconds) tracked, or NaN, gives no detail.
    if (!(hours >= 0.25)) return std::nullopt;
    const double rate = static_cast<double>(stats.switches) / hours;
    const QString number =
        kit::qtext(NumberFormat::decimal(rate, numbersLocale, rate < 10 ? 1 : 0));
    return L("%@ an hour", number);
}

QString activeRange(const ActivityStats& stats, const Calendar& calendar) {
    // Both ends are needed; if either is missing, the whole range is a dash.
    if (!stats.firstActivity || !stats.lastActivity) return kDash;
    return kit::format::shortTime(*stats.firstActivity, calendar) + kDash +
           kit::format::shortTime(*stats.lastActivity, calendar);
}

QString hourRange(int hour, const HourLabel& hourLabel) {
    // The modulo wraps 23 to 0, so the last hour reads from 23's label to 0's.
    return hourLabel(hour) + kDash + hourLabel((hour + 1) % 24);
}

std::vector<StatCardText> cards(const PeriodSelection& selection, const ReportData& data,
                                const Inputs& in) {
    const ActivityStats& stats = data.stats;
    const DailyStats& daily = data.dailyStats;
    const bool isDay = selection.period == Period::day;
    // A share of tracked time. With nothing tracked, the fraction is empty, percent shows a dash,
    // and no division by zero happens.
    auto share = [&](double part) -> std::optional<double> {
        if (!(stats.trackedSeconds > 0)) return std::nullopt;
        return part / stats.trackedSeconds;
    };

    std::vector<StatCardText> out;
    out.push_back({"Tracked",
                   kit::format::duration(data.totalSeconds()),
                   comparison(selection, data, in),
                   {}});
    if (isDay) {
        out.push_back({"In Projects",
                       percent(share(stats.assignedSeconds), in.numbersLocale),
                       kit::format::duration(stats.assignedSeconds),
                       {}});
    } else {
        // Averaged over active days, not calendar days: 10 hours over 4 active days give 2.5
        // hours. With no active days the value is a dash.
        const QString average =
            daily.activeDays >= 1
                ? kit::format::duration(daily.totalSeconds / static_cast<double>(daily.activeDays))
                : kDash;
        out.push_back({"Daily Average", average, L("%lld active days", daily.activeDays), {}});
    }
    out.push_back({"Focus", percent(share(stats.focusedSeconds), in.numbersLocale),
                   durationIfPositive(stats.longestStretch, "Longest %@"),
                   L("The share of time spent in one app for 25 minutes or more without "
                     "switching")});
    out.push_back({"Switches", kit::format::grouped(stats.switches, in.numbersLocale),
                   switchRate(stats, in.numbersLocale),
                   L("How often you moved from one app to another without a break")});
    if (isDay) {
        std::optional<QString> span;
        if (stats.firstActivity && stats.lastActivity) {
            // The span runs from the first activity to the last, whatever was tracked in between.
            span =
                L("Over %@",
                  kit::format::duration(secondsBetween(*stats.firstActivity, *stats.lastActivity)));
        }
        out.push_back({"Active", activeRange(stats, in.calendar), span, {}});
    }
    // The busiest hour's detail is its duration from the hour map. If that hour is not in the map,
    // the card keeps the hour range but has no detail.
    const std::optional<int> busiest = stats.busiestHour();
    std::optional<QString> busiestDetail;
    if (busiest) {
        if (const auto found = stats.secondsByHour.find(*busiest);
            found != stats.secondsByHour.end()) {
            busiestDetail = kit::format::duration(found->second);
        }
    }
    out.push_back(
        {"Busiest Hour", busiest ? hourRange(*busiest, in.hourLabel) : kDash, busiestDetail, {}});
    // A day swaps Daily Average for In Projects and Longest Streak for Active, so both branches
    // give six cards.
    if (!isDay) {
        out.push_back(
            {"Longest Streak", L("%lld days", daily.longestStreak), L("Days in a row"), {}});
    }
    return out;
}

}  // namespace kelto::StatsStripTexts
