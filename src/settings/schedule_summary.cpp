/*
 * describe buckets windows by weekday, sorts each day's windows by start and joins their ranges
 * into one text, then merges days whose text is identical into groups, visited in the calendar's
 * weekday order. Each group's weekdays are turned into positions in that order and compressed by
 * days into runs. time wraps any minute into one day, range and weekdayName format single windows
 * and day names, the latter through ICU symbols for the calendar's locale.
 */
#include "settings/schedule_summary.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <map>
#include <string>

#include "shell/kit/localization.h"

namespace kelto::ScheduleSummary {
namespace {

const QString kEnDash = QStringLiteral("\u2013");

// Wraps negatives too: -30 gives 1410 (23:30) and 1500 gives 60 (01:00).
std::int64_t minuteOfDay(std::int64_t minute) { return ((minute % 1440) + 1440) % 1440; }

// "Mon–Fri", "Mon, Wed, Fri", "Sat, Sun"; runs never wrap around the end of the order.
QString days(const std::vector<std::int64_t>& weekdays, const std::array<int, 7>& order,
             const Calendar& calendar) {
    // A group's weekdays are distinct, so seven of them is the whole week.
    if (weekdays.size() == 7) return kit::L("Every day");
    std::vector<int> positions;
    for (std::int64_t weekday : weekdays) {
        const auto found = std::find(order.begin(), order.end(), weekday);
        // Weekdays absent from the order are dropped; positions are indices into it.
        if (found != order.end()) positions.push_back(static_cast<int>(found - order.begin()));
    }
    std::sort(positions.begin(), positions.end());
    QStringList parts;
    const auto name = [&](int position) {
        return weekdayName(order[static_cast<std::size_t>(position)], WeekdayWidth::abbreviated,
                           calendar);
    };
    for (std::size_t i = 0; i < positions.size();) {
        std::size_t end = i;
        while (end + 1 < positions.size() && positions[end + 1] == positions[end] + 1) ++end;
        // Three or more consecutive days form a range, two are listed: with Monday first, Mon,
        // Tue, Wed and Fri give positions 0, 1, 2, 4 and "Mon–Wed, Fri".
        if (end - i >= 2) {
            parts << name(positions[i]) + kEnDash + name(positions[end]);
        } else {
            for (std::size_t k = i; k <= end; ++k) parts << name(positions[k]);
        }
        i = end + 1;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

std::array<int, 7> orderedWeekdays(const Calendar& calendar) {
    std::array<int, 7> order{};
    const int first = calendar.firstWeekday();
    // With first = 2 (Monday), i = 0 gives 2 and i = 6 gives (2 + 6 - 1) % 7 + 1 = 1, Sunday last.
    for (int i = 0; i < 7; ++i) order[static_cast<std::size_t>(i)] = (first + i - 1) % 7 + 1;
    return order;
}

QString describe(const std::vector<Window>& windows, const Calendar& calendar) {
    std::map<std::int64_t, std::vector<Window>> byWeekday;
    // Weekdays outside 1…7 are stored but never looked up, since only the seven ordered weekdays
    // are visited.
    for (const Window& window : windows) byWeekday[window.weekday].push_back(window);

    struct Group {
        std::vector<std::int64_t> weekdays;
        QString text;
    };
    std::vector<Group> groups;
    const auto order = orderedWeekdays(calendar);
    for (int weekday : order) {
        auto found = byWeekday.find(weekday);
        if (found == byWeekday.end()) continue;
        auto& dayWindows = found->second;
        // Stable, so windows with equal starts keep their input order.
        std::stable_sort(dayWindows.begin(), dayWindows.end(),
                         [](const Window& a, const Window& b) { return a.startMinute < b.startMinute; });
        QStringList ranges;
        for (const Window& window : dayWindows) ranges << range(window);
        const QString text = ranges.join(QStringLiteral(", "));
        // Days merge on equal text even when not adjacent: Mon and Wed with the same times share
        // one group even if Tue differs.
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& group) { return group.text == text; });
        if (same != groups.end()) {
            same->weekdays.push_back(weekday);
        } else {
            groups.push_back(Group{{weekday}, text});
        }
    }
    // Only windows on no real weekday: nothing the schedule ever covers.
    if (groups.empty()) return kit::L("No times");

    QStringList parts;
    for (const Group& group : groups) {
        parts << days(group.weekdays, order, calendar) + QLatin1Char(' ') + group.text;
    }
    return parts.join(QStringLiteral("; "));
}

QString range(const Window& window) {
    // Checks length, not start, so a 24-hour window starting at any minute reads "all day".
    if (window.length() == 1440) return kit::L("all day");
    // The end goes through time as well, so an end at 1440 prints as 00:00.
    return time(window.startMinute) + kEnDash + time(window.endMinute);
}

QString time(std::int64_t minute) {
    const std::int64_t m = minuteOfDay(minute);
    return QStringLiteral("%1:%2")
        .arg(m / 60, 2, 10, QLatin1Char('0'))
        .arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString weekdayName(std::int64_t weekday, WeekdayWidth width, const Calendar& calendar) {
    if (weekday < 1 || weekday > 7) return {};
    UErrorCode status = U_ZERO_ERROR;
    // The symbols are built anew on each call; a failure gives an empty name.
    icu::DateFormatSymbols symbols(icu::Locale(calendar.locale().c_str()), status);
    if (U_FAILURE(status)) return {};
    int32_t count = 0;
    // Indexed by weekday, 1 = Sunday; index 0 is empty.
    const icu::UnicodeString* names = symbols.getWeekdays(
        count, icu::DateFormatSymbols::FORMAT,
        width == WeekdayWidth::wide ? icu::DateFormatSymbols::WIDE
                                    : icu::DateFormatSymbols::ABBREVIATED);
    // Guards the index against a short or missing name array.
    if (!names || weekday >= count) return {};
    std::string name;
    names[weekday].toUTF8String(name);
    return kit::qtext(name);
}

}  // namespace kelto::ScheduleSummary
