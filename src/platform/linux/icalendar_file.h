#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "platform/event_store.h"

struct icalcomponent_impl;

namespace kelto::platform {

// One iCalendar file parsed whole. Dates without a zone (floating times and all-day dates) are
// read in the local calendar passed in.
class ICalendarFile {
public:
    // Throws std::runtime_error when the file cannot be read, is cut short or holds no
    // iCalendar data.
    static ICalendarFile read(const std::filesystem::path& file);
    static ICalendarFile parse(std::string_view text);
    // Only the calendar's own properties (name, colour), without reading the whole file.
    static ICalendarFile readHeader(const std::filesystem::path& file);

    std::optional<std::string> name() const;
    std::optional<Rgb> color() const;
    // Every occurrence overlapping the interval, repeating events expanded.
    std::vector<StoredEvent> events(const DateInterval& interval, const std::string& calendarID,
                                    const Calendar& local) const;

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
