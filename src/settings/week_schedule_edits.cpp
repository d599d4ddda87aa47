/*
 * List edits for the week schedule editor, with the checks, notes and time conversions its rows
 * show. Each edit copies the list it is given and returns the result; positions are indices into
 * that unsorted list, as dayIndices gives them. sameRanges compares the lists before and after one
 * edit so a view can match rows.
 */
#include "settings/week_schedule_edits.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"

namespace kelto::WeekScheduleEdits {

std::vector<std::size_t> dayIndices(const Windows& windows, std::int64_t weekday) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].weekday == weekday) positions.push_back(i);
    }
    // Sorts the positions, not the windows, so every returned index still points into the caller's
    // list; equal starts keep list order.
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return windows[a].startMinute < windows[b].startMinute;
    });
    return positions;
}

Windows settingDay(const Windows& windows, std::int64_t weekday, bool on) {
    Windows next;
    if (!on) {
        std::copy_if(windows.begin(), windows.end(), std::back_inserter(next),
                     [&](const Window& w) { return w.weekday != weekday; });
        return next;
    }
    Windows others;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(others),
                 [&](const Window& w) { return w.weekday != weekday; });
    std::stable_sort(others.begin(), others.end(),
                     [](const Window& a, const Window& b) { return a.weekday < b.weekday; });
    next = windows;
    if (others.empty()) {
        next.push_back(Window{weekday, 540, 1020});
        return next;
    }
    // Starts at the smallest weekday and moves to each one smaller than the day turned on, so it
    // ends at the nearest earlier day. Example: turning on 4 with others on 1, 2 and 6 picks 2;
    // with others only on 5 and 6, none is smaller and 5 stays.
    std::int64_t source = others.front().weekday;
    for (const Window& w : others) {
        if (w.weekday < weekday) source = w.weekday;
    }
    for (const Window& w : others) {
        if (w.weekday == source) next.push_back(Window{weekday, w.startMinute, w.endMinute});
    }
    return next;
}

Windows addingRange(const Windows& windows, std::int64_t weekday) {
    const auto positions = dayIndices(windows, weekday);
    // The last position is the latest start, not necessarily the latest end. Example: a day
    // holding 540–720 gives 780–900; an empty day uses 540 and gives 600–720; an end of 1320 gives
    // 1380–1439.
    const std::int64_t end = positions.empty() ? 540 : windows[positions.back()].endMinute;
    const std::int64_t begin = end + 60;
    Windows next = windows;
    next.push_back(Window{weekday, std::min<std::int64_t>(begin, 1380),
                          std::min<std::int64_t>(begin + 120, 1439)});
    return next;
}

Windows removingRange(const Windows& windows, std::size_t position) {
    Windows next = windows;
    if (position < next.size()) next.erase(next.begin() + static_cast<std::ptrdiff_t>(position));
    return next;
}

std::int64_t field(const Windows& windows, std::size_t position, Field which) {
    if (position >= windows.size()) return 0;
    return which == Field::start ? windows[position].startMinute : windows[position].endMinute;
}

Windows settingField(const Windows& windows, std::size_t position, Field which,
                     std::int64_t minute) {
    Windows next = windows;
    if (position < next.size()) {
        (which == Field::start ? next[position].startMinute : next[position].endMinute) = minute;
    }
    return next;
}

QString rangeNote(const Window& window) {
    // Example: 1320–360 gives next day; 1500–600 gives empty, because its start is out of range.
    if (!hasValidTimes(window)) return {};
    if (window.startMinute == window.endMinute) return kit::L("all day");
    if (window.startMinute > window.endMinute) return kit::L("next day");
    return {};
}

bool hasValidTimes(const Window& window) {
    return window.startMinute >= 0 && window.startMinute < 1440 && window.endMinute >= 0 &&
           window.endMinute <= 1440;
}

QString invalidNote(const Window& window) {
    return hasValidTimes(window) ? QString() : kit::L("not a valid time");
}

bool hasValidWeekday(const Window& window) {
    return window.weekday >= 1 && window.weekday <= 7;
}

Windows removingInvalidWeekdays(const Windows& windows) {
    Windows next;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(next), hasValidWeekday);
    return next;
}

std::vector<std::optional<std::size_t>> sameRanges(const Windows& previous, const Windows& next) {
    std::vector<std::optional<std::size_t>> same(next.size());
    if (next.size() == previous.size()) {
        std::iota(same.begin(), same.end(), std::size_t{0});
        return same;
    }
    if (next.size() < previous.size()) {
        std::size_t from = 0;
        for (std::size_t i = 0; i < next.size(); ++i) {
            while (from < previous.size() && previous[from] != next[i]) ++from;
            if (from == previous.size()) break;
            same[i] = from++;
        }
        // Kept only when every window matched: a break leaves the last entry empty, and then all
        // entries are reset and the prefix rule below applies.
        if (next.empty() || same.back()) return same;
        same.assign(next.size(), std::nullopt);
    }
    // Example: previous A, B and next A, B, D gives 0, 1 and nullopt.
    for (std::size_t i = 0; i < std::min(next.size(), previous.size()) && previous[i] == next[i];
         ++i) {
        same[i] = i;
    }
    return same;
}

HourMinute shownTime(std::int64_t minute) {
    // Adding a day before the second modulo brings negatives into range: -30 gives 1410, shown
    // 23:30; 1440 shows as 00:00.
    const std::int64_t m = ((minute % 1440) + 1440) % 1440;
    return {static_cast<int>(m / 60), static_cast<int>(m % 60)};
}

std::int64_t pickedMinute(HourMinute time) {
    const std::int64_t minute = std::int64_t{time.hour} * 60 + time.minute;
    return ((minute % 1440) + 1440) % 1440;
}

QString timeFieldFormat(const Calendar& calendar) {
    const QString format = kit::format::fieldFormat("jmm", calendar);
    // An empty format falls back to a 24-hour field.
    return format.isEmpty() ? QStringLiteral("HH:mm") : format;
}

}  // namespace kelto::WeekScheduleEdits
