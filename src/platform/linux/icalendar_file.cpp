#include "platform/linux/icalendar_file.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

namespace kelto::platform {

namespace {

// Occurrences of one rule visited at most; stops rules such as "every second since 1970".
constexpr int kMaxRecurrenceSteps = 100000;
constexpr std::size_t kHeaderBytes = 64 * 1024;
constexpr std::size_t kTailBytes = 512;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::toupper(static_cast<unsigned char>(b));
           });
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string readBytes(std::ifstream& in, std::streamoff offset, std::size_t count) {
    std::string out(count, '\0');
    in.seekg(offset);
    in.read(out.data(), static_cast<std::streamsize>(count));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return out;
}

// The zone a date-time property names by TZID: the file's own definition first, then the
// system's zone of that name. No zone leaves the time floating.
icaltimetype zoned(icalcomponent* root, icalproperty* property, icaltimetype time) {
    if (time.is_date || time.zone != nullptr) return time;
    icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (tzid == nullptr) return time;
    icaltimezone* zone = icalcomponent_get_timezone(root, tzid);
    if (zone == nullptr) zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    if (zone == nullptr) zone = icaltimezone_get_builtin_timezone(tzid);
    if (zone != nullptr) time.zone = zone;
    return time;
}

icaltimetype timeOf(icalcomponent* root, icalproperty* property) {
    return zoned(root, property, icalvalue_get_datetime(icalproperty_get_value(property)));
}

Date instant(const icaltimetype& t, const Calendar& local) {
    if (t.is_date) return local.date(t.year, t.month, t.day);
    if (t.zone != nullptr) {
        return dateFromSecondsSince1970(
            static_cast<double>(icaltime_as_timet_with_zone(t, t.zone)));
    }
    return local.date(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The wall time of an instant in the zone (or floating form) of `like`.
std::optional<icaltimetype> wallTime(Date date, const icaltimetype& like, const Calendar& local) {
    auto seconds = truncatedInt64(secondsSince1970(date));
    if (!seconds) return std::nullopt;
    if (like.zone != nullptr && !like.is_date) {
        return icaltime_from_timet_with_zone(static_cast<time_t>(*seconds), 0, like.zone);
    }
    DateComponents c = local.components(date);
    icaltimetype t = icaltime_null_time();
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    if (like.is_date) {
        t.is_date = 1;
    } else {
        t.hour = c.hour;
        t.minute = c.minute;
        t.second = c.second;
    }
    return t;
}

std::optional<std::string> text(const char* value) {
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// How long each occurrence lasts: whole days for all-day events, else seconds.
struct Length {
    int days = 0;
    double seconds = 0;
};

Length lengthOf(icalcomponent* root, icalcomponent* event, const icaltimetype& start, Date s0,
                const Calendar& local) {
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        icaltimetype end = timeOf(root, p);
        if (start.is_date && end.is_date) {
            icaltimezone* utc = icaltimezone_get_utc_timezone();
            auto days =
                (icaltime_as_timet_with_zone(end, utc) - icaltime_as_timet_with_zone(start, utc)) /
                86400;
            return {static_cast<int>(std::clamp<time_t>(days, 0, 366 * 100)), 0};
        }
        return {0, std::max(0.0, secondsBetween(s0, instant(end, local)))};
    }
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        icaldurationtype d = icalproperty_get_duration(p);
        if (d.is_neg) return {};
        if (start.is_date && d.hours == 0 && d.minutes == 0 && d.seconds == 0) {
            return {static_cast<int>(std::min(d.weeks * 7u + d.days, 366u * 100)), 0};
        }
        return {0, static_cast<double>(icaldurationtype_as_int(d))};
    }
    return start.is_date ? Length{1, 0} : Length{};
}

}  // namespace

void ICalendarFile::Free::operator()(icalcomponent_impl* c) const {
    icalcomponent_free(c);
}

bool looksLikeCompleteICalendar(std::string_view head, std::string_view tail) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && isSpace(head.front())) head.remove_prefix(1);
    while (!tail.empty() && isSpace(tail.back())) tail.remove_suffix(1);
    constexpr std::string_view end = "END:VCALENDAR";
    return startsWithNoCase(head, "BEGIN:VCALENDAR") && tail.size() >= end.size() &&
           startsWithNoCase(tail.substr(tail.size() - end.size()), end);
}

ICalendarFile ICalendarFile::parse(std::string_view data) {
    std::string_view tail = data.substr(data.size() - std::min(data.size(), kTailBytes));
    if (!looksLikeCompleteICalendar(data, tail)) {
        throw std::runtime_error("not a complete iCalendar file");
    }
    std::string copy(data);
    icalcomponent* root = icalparser_parse_string(copy.c_str());
    if (root == nullptr) throw std::runtime_error("not a complete iCalendar file");
    ICalendarFile file(root);
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        throw std::runtime_error("not a complete iCalendar file");
    }
    return file;
}

ICalendarFile ICalendarFile::read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(data);
}

ICalendarFile ICalendarFile::readHeader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot be read");
    auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    std::string head = readBytes(in, 0, std::min(size, kHeaderBytes));
    std::string tail = readBytes(in, static_cast<std::streamoff>(size - std::min(size, kTailBytes)),
                                 std::min(size, kTailBytes));
    if (!looksLikeCompleteICalendar(head, tail)) {
        throw std::runtime_error("not a complete iCalendar file");
    }
    // The calendar's own properties come before its first component.
    std::size_t cut = std::min(head.find("\nBEGIN:", 1), head.find("\nEND:", 1));
    if (cut != std::string::npos) head.resize(cut + 1);
    return parse(head + "END:VCALENDAR\r\n");
}

std::optional<std::string> ICalendarFile::name() const {
    for (icalproperty* p = icalcomponent_get_first_property(root_.get(), ICAL_X_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(root_.get(), ICAL_X_PROPERTY)) {
        const char* xname = icalproperty_get_x_name(p);
        if (xname != nullptr && std::string_view(xname) == "X-WR-CALNAME") {
            auto value = text(icalproperty_get_x(p));
            if (value && !value->empty()) return value;
        }
    }
    return std::nullopt;
}

std::optional<Rgb> ICalendarFile::color() const {
    icalproperty* p = icalcomponent_get_first_property(root_.get(), ICAL_COLOR_PROPERTY);
    const char* value = p ? icalproperty_get_color(p) : nullptr;
    if (value == nullptr) return std::nullopt;
    return colorFromHex(value);
}

std::vector<StoredEvent> ICalendarFile::events(const DateInterval& interval,
                                               const std::string& calendarID,
                                               const Calendar& local) const {
    icalcomponent* root = root_.get();
    std::vector<icalcomponent*> components;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        components.push_back(c);
    }

    // Occurrences that a separate component of the same event replaces.
    std::map<std::string, std::set<double>> replaced;
    for (icalcomponent* c : components) {
        icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        const char* uid = icalcomponent_get_uid(c);
        if (rid != nullptr && uid != nullptr) {
            replaced[uid].insert(secondsSince1970(instant(timeOf(root, rid), local)));
        }
    }

    std::vector<StoredEvent> out;
    for (std::size_t index = 0; index < components.size(); ++index) {
        icalcomponent* c = components[index];
        icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
        if (dtstart == nullptr) continue;
        icaltimetype start = timeOf(root, dtstart);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) continue;
        Date first = instant(start, local);
        Length length = lengthOf(root, c, start, first, local);
        auto endOf = [&](Date s) {
            return length.days > 0 ? local.adding(CalendarUnit::day, length.days, s)
                                   : s + length.seconds;
        };

        StoredEvent event;
        event.eventIdentifier = text(icalcomponent_get_uid(c));
        event.calendarItemIdentifier =
            event.eventIdentifier.value_or(calendarID + "#" + std::to_string(index));
        event.calendarID = calendarID;
        event.title = text(icalcomponent_get_summary(c));
        event.isAllDay = start.is_date != 0;
        event.location = text(icalcomponent_get_location(c));
        if (icalproperty* url = icalcomponent_get_first_property(c, ICAL_URL_PROPERTY)) {
            event.url = text(icalproperty_get_url(url));
        }
        event.cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;

        std::vector<Date> starts;
        bool repeats = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) == nullptr &&
                       (icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr ||
                        icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY) != nullptr);
        if (!repeats) {
            starts.push_back(first);
        } else {
            starts.push_back(first);
            // Begin the walk a little before the interval: occurrences that started earlier may
            // still be running.
            Date from = interval.start - (length.days * 86400.0 + length.seconds + 2 * 86400.0);
            for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
                 p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
                icalrecurrencetype rule = icalproperty_get_rrule(p);
                icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
                if (it == nullptr) continue;
                if (rule.count == 0 && from > first) {
                    if (auto wall = wallTime(from, start, local)) {
                        if (!icalrecur_iterator_set_start(it, *wall)) {
                            icalrecur_iterator_free(it);
                            it = icalrecur_iterator_new(rule, start);
                            if (it == nullptr) continue;
                        }
                    }
                }
                for (int step = 0; step < kMaxRecurrenceSteps; ++step) {
                    icaltimetype t = icalrecur_iterator_next(it);
                    if (icaltime_is_null_time(t)) break;
                    t.zone = start.zone;
                    t.is_date = start.is_date;
                    Date d = instant(t, local);
                    if (d >= interval.end) break;
                    starts.push_back(d);
                }
                icalrecur_iterator_free(it);
            }
            for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
                 p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
                icaltimetype t = zoned(root, p, icalproperty_get_rdate(p).time);
                if (!icaltime_is_null_time(t)) starts.push_back(instant(t, local));
            }
            std::set<double> excluded;
            if (event.eventIdentifier) {
                if (auto r = replaced.find(*event.eventIdentifier); r != replaced.end()) {
                    excluded = r->second;
                }
            }
            for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY);
                 p != nullptr; p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
                excluded.insert(secondsSince1970(instant(timeOf(root, p), local)));
            }
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            std::erase_if(starts, [&](Date d) { return excluded.contains(secondsSince1970(d)); });
        }

        for (Date s : starts) {
            Date e = endOf(s);
            bool overlaps =
                s < interval.end && (e > interval.start || (e == s && s >= interval.start));
            if (!overlaps) continue;
            event.start = s;
            event.end = e;
            out.push_back(event);
        }
    }
    return out;
}

}  // namespace kelto::platform
