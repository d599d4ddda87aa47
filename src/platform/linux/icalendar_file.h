#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "platform/event_store.h"
#include "platform/occurrence_cap.h"

struct icalcomponent_impl;

namespace kelto::platform {

// One iCalendar file parsed whole. Dates without a zone (floating times and all-day dates) are
// read in the local calendar passed in.
//
// The files come from the user and other programs, so reading one is bounded: files over
// kMaxFileBytes are refused, time-zone rules that change more often than daily are replaced by
// the system's zone of that name or the zone's fixed offset (expanding them takes minutes),
// and expanding events stops at the limits of the query (`Budget`): a series that repeats faster
// than its days can hold is walked only as far as the occurrences it may still hand on.
class ICalendarFile {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 32 * 1024 * 1024;

    // What the expansion of one query may still spend, across all its events and files.
    struct Budget {
        // Occurrences visited, kept or not: the cost of a series grows with them.
        std::size_t occurrences = 200000;
        // Text held by the occurrences handed out (each copies its event's texts).
        std::size_t textBytes = 64 * 1024 * 1024;
        // When reading this file must end.
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
        std::stop_token stop;
        // The occurrences handed on, by day and in all; made for the first file's interval
        // when not given.
        std::optional<OccurrenceCap> kept;
        // Why the last expansion stopped early; none when it did not.
        std::optional<std::string> cutShort;
    };

    // Throws std::runtime_error when the file cannot be read, is too large, is cut short or
    // holds no iCalendar data.
    static ICalendarFile read(const std::filesystem::path& file);
    static ICalendarFile parse(std::string_view text);
    // Only the calendar's own properties (name, colour), without reading the whole file.
    static ICalendarFile readHeader(const std::filesystem::path& file);

    std::optional<std::string> name() const;
    std::optional<Rgb> color() const;
    // Every occurrence overlapping the interval, repeating events expanded from the interval
    // on, as far as the budget reaches (then `budget.cutShort` says why) and as many as its
    // cap keeps (then `budget.kept->leftOut()` says why).
    std::vector<StoredEvent> events(const DateInterval& interval, const std::string& calendarID,
                                    const Calendar& local, Budget& budget) const;
    std::vector<StoredEvent> events(const DateInterval& interval, const std::string& calendarID,
                                    const Calendar& local) const {
        Budget budget;
        return events(interval, calendarID, local, budget);
    }

private:
    struct Free {
        void operator()(icalcomponent_impl* c) const;
    };
    explicit ICalendarFile(icalcomponent_impl* root) : root_(root) {}
    std::unique_ptr<icalcomponent_impl, Free> root_;
};

// Whether the text is one complete iCalendar object, judged from its first and last lines.
bool looksLikeCompleteICalendar(std::string_view head, std::string_view tail);

}  // namespace kelto::platform
