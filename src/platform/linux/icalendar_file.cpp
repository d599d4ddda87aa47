/*
 * Reads iCalendar files with libical and expands their events into the occurrences that overlap a
 * requested interval. parse first checks that the text opens with BEGIN:VCALENDAR and closes with
 * END:VCALENDAR, then strips time-zone rules that recur faster than daily. read loads a whole
 * regular file, while readHeader parses only the calendar's own properties for name and color.
 * events collects the VEVENT components and notes which occurrences separate RECURRENCE-ID
 * components replace. It then lets Expansion turn each component into StoredEvents, with rules
 * walked by walkRule. Spending and the OccurrenceCap kept in the Budget limit occurrences, text,
 * time and cancellation across every call that shares that budget.
 */
#include "platform/linux/icalendar_file.h"

#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "core/regular_file.h"

namespace kelto::platform {

namespace {

// readHeader reads at most this many bytes from the start of a file.
constexpr std::size_t kHeaderBytes = 64 * 1024;
// The closing END:VCALENDAR is looked for only within this many final bytes.
constexpr std::size_t kTailBytes = 512;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // Only the text side is uppercased, so the prefix must already be uppercase, as
               // both callers pass it.
               return a == std::toupper(static_cast<unsigned char>(b));
           });
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Up to `count` bytes at `offset`; fewer where the file ends.
std::string readBytes(int fd, off_t offset, std::size_t count) {
    // Sized to count up front and shrunk afterwards to the bytes actually read.
    std::string out(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out.data() + done, count - done,
                                  offset + static_cast<off_t>(done));
        // An interrupted read is retried. An error or end of file ends the loop with what was read
        // so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
}

[[noreturn]] void cannotRead() {
    // Relies on errno left by the failed open or fstat. EINVAL is reported as a non-regular file,
    // and anything else as unreadable.
    throw std::runtime_error(errno == EINVAL ? "not a regular file" : "cannot be read");
}

// The zone a date-time property names by TZID: the file's own definition first, then the
// system's zone of that name. No zone leaves the time floating.
icaltimetype zoned(icalcomponent* root, icalproperty* property, icaltimetype time) {
    // All-day dates, and times that already carry a zone (a UTC time, for example), are returned
    // unchanged.
    if (time.is_date || time.zone != nullptr) return time;
    icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (tzid == nullptr) return time;
    icaltimezone* zone = icalcomponent_get_timezone(root, tzid);
    // A TZID the file does not define is looked up among libical's built-in zones, first by TZID
    // and then by location name.
    if (zone == nullptr) zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    if (zone == nullptr) zone = icaltimezone_get_builtin_timezone(tzid);
    if (zone != nullptr) time.zone = zone;
    return time;
}

icaltimetype timeOf(icalcomponent* root, icalproperty* property) {
    return zoned(root, property, icalvalue_get_datetime(icalproperty_get_value(property)));
}

Date instant(const icaltimetype& t, const Calendar& local) {
    // An all-day date is local midnight, and a floating time is read on the local wall clock. Only
    // a zoned time is converted through seconds since 1970.
    if (t.is_date) return local.date(t.year, t.month, t.day);
    if (t.zone != nullptr) {
        return dateFromSecondsSince1970(
            static_cast<double>(icaltime_as_timet_with_zone(t, t.zone)));
    }
    return local.date(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The wall time of an instant in the zone (or floating form) of `like`.
std::optional<icaltimetype> wallTime(Date date, const icaltimetype& like, const Calendar& local) {
    // An instant beyond the range of a 64-bit seconds count has no wall time.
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
    // Order of precedence: DTEND, then DURATION, then a default of one day for an all-day start
    // and zero length otherwise.
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        icaltimetype end = timeOf(root, p);
        if (start.is_date && end.is_date) {
            icaltimezone* utc = icaltimezone_get_utc_timezone();
            // Both dates are measured as UTC midnights, so daylight saving cannot shift the count.
            // Ends three days after the start give 259200 / 86400 = 3. The count is clamped to
            // 0..36600 days.
            auto days =
                (icaltime_as_timet_with_zone(end, utc) - icaltime_as_timet_with_zone(start, utc)) /
                86400;
            return {static_cast<int>(std::clamp<time_t>(days, 0, 366 * 100)), 0};
        }
        // A mixed or timed pair is measured in seconds, and an end before the start counts as
        // zero.
        return {0, std::max(0.0, secondsBetween(s0, instant(end, local)))};
    }
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        icaldurationtype d = icalproperty_get_duration(p);
        // A negative duration gives a zero-length occurrence.
        if (d.is_neg) return {};
        if (start.is_date && d.hours == 0 && d.minutes == 0 && d.seconds == 0) {
            // A whole-day duration on an all-day event stays in days, so P1W2D gives 7 + 2 = 9
            // days, capped at 36600.
            return {static_cast<int>(std::min(d.weeks * 7u + d.days, 366u * 100)), 0};
        }
        // Any other duration counts as plain seconds, even on an all-day start.
        return {0, static_cast<double>(icaldurationtype_as_int(d))};
    }
    return start.is_date ? Length{1, 0} : Length{};
}


// Stops an expansion at the limits of its budget, asking the clock only now and then.
class Spending {
public:
    explicit Spending(ICalendarFile::Budget& budget) : budget_(budget) {}

    // Counts one visited occurrence; false once the budget is spent.
    bool visit() {
        // Once cut short, every later visit fails at once without touching the counts.
        if (budget_.cutShort) return false;
        if (budget_.occurrences == 0) return stop("more occurrences than one read may expand");
        --budget_.occurrences;
        // The clock and the stop token are read only every 256 visits. Because sinceCheck_ starts
        // at 256, the very first visit checks them too.
        if (++sinceCheck_ >= kCheckEvery) {
            sinceCheck_ = 0;
            if (budget_.stop.stop_requested()) return stop("the read was cancelled");
            if (std::chrono::steady_clock::now() >= budget_.deadline) {
                return stop("reading took too long");
            }
        }
        return true;
    }
    // Counts the text of one kept occurrence; false once the budget is spent.
    bool keep(const StoredEvent& e) {
        // Sums the five text fields. A 10-byte title and a 20-byte identifier take 30 from
        // textBytes.
        std::size_t bytes = e.title.value_or("").size() + e.location.value_or("").size() +
                            e.url.value_or("").size() + e.calendarItemIdentifier.size() +
                            e.eventIdentifier.value_or("").size();
        if (bytes > budget_.textBytes) return stop("more event text than one read may hold");
        budget_.textBytes -= bytes;
        return true;
    }

private:
    static constexpr int kCheckEvery = 256;
    bool stop(const char* why) {
        // Only the first reason is recorded, and later stops keep it.
        if (!budget_.cutShort) budget_.cutShort = why;
        return false;
    }

    ICalendarFile::Budget& budget_;
    int sinceCheck_ = kCheckEvery;  // the first visit checks
};

using RecurrenceWalk = std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)>;

// The starts of one rule's occurrences that overlap the interval (`overlaps`), walked from
// `from` (where the rule allows starting there; a rule with COUNT must be counted from its first
// occurrence) up to `until`, as many as the cap has room for. A day without room is left at once
// where the rule allows, so a series every second costs a few hundred steps a day, not 86 400.
template <class Overlaps>
void walkRule(const icalrecurrencetype& rule, const icaltimetype& start, Date first, Date from,
              Date until, const Calendar& local, const Overlaps& overlaps, Spending& spending,
              OccurrenceCap& cap, std::vector<Date>& starts) {
    RecurrenceWalk walk(nullptr, &icalrecur_iterator_free);
    // Without COUNT, whole days the cap has no room for are skipped before any walking.
    if (rule.count == 0) {
        // Days already full are not walked at all.
        while (from < until && cap.roomOn(from) == 0) from = cap.endOfDay(from);
        if (from >= until) return;
    }
    // Only a rule without COUNT may start at `from`. If the wall time or set_start fails, the walk
    // starts over from the rule's first occurrence.
    if (rule.count == 0 && from > first) {
        if (auto wall = wallTime(from, start, local)) {
            walk.reset(icalrecur_iterator_new(rule, start));
            if (walk && !icalrecur_iterator_set_start(walk.get(), *wall)) walk.reset();
        }
    }
    if (!walk) walk.reset(icalrecur_iterator_new(rule, start));
    if (!walk) return;
    std::size_t walked = 0;
    std::optional<Date> dayEnd;
    std::size_t room = 0;
    while (spending.visit()) {
        icaltimetype t = icalrecur_iterator_next(walk.get());
        if (icaltime_is_null_time(t)) break;
        // Iterator results take the start's zone and date flag, so instant reads them the same way
        // as DTSTART.
        t.zone = start.zone;
        t.is_date = start.is_date;
        Date d = instant(t, local);
        if (d >= until) break;
        // Starts before `from`, or not overlapping the interval, are stepped over without using
        // room.
        if (d < from || !overlaps(d)) continue;
        // walked counts the starts kept by this call against the cap's total room left. When that
        // runs out, the refusal is recorded and the walk ends.
        if (walked >= cap.roomLeft()) {
            cap.refuse();
            break;
        }
        // Each day's room is fetched once, when the first start on that day or later is reached.
        if (!dayEnd || d >= *dayEnd) {
            dayEnd = cap.endOfDay(d);
            room = cap.roomOn(d);
        }
        // A full day refuses each further start. Without COUNT the iterator jumps straight to the
        // next day's start: a secondly rule with 200 slots a day keeps 200 starts and then skips
        // the rest of that day. With COUNT every occurrence must still be stepped through.
        if (room == 0) {
            cap.refuse();
            if (rule.count == 0) {
                if (auto wall = wallTime(*dayEnd, start, local)) {
                    icalrecur_iterator_set_start(walk.get(), *wall);
                }
            }
            continue;
        }
        --room;
        ++walked;
        starts.push_back(d);
    }
}

// Expands the events of one file into the occurrences overlapping one interval.
struct Expansion {
    icalcomponent* root;
    const DateInterval& interval;
    const Calendar& local;
    ICalendarFile::Budget& budget;
    OccurrenceCap& cap;
    // Declared after budget, so member order makes it constructed from an initialised reference.
    Spending spending{budget};

    void expand(icalcomponent* c, const std::string& calendarID, std::size_t index,
                const std::map<std::string, std::set<double>>& replaced,
                std::vector<StoredEvent>& out) {
        icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
        // A component without DTSTART, or with a null or invalid start, yields nothing.
        if (dtstart == nullptr) return;
        icaltimetype start = timeOf(root, dtstart);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) return;
        Date first = instant(start, local);
        Length length = lengthOf(root, c, start, first, local);
        StoredEvent event = describe(c, calendarID, index, start);

        std::vector<Date> starts = {first};
        // A component that carries RECURRENCE-ID is a single occurrence even if it also has RRULE,
        // because repeats returns false for it.
        if (repeats(c)) {
            starts = occurrenceStarts(c, start, first, length);
            std::set<double> excluded = exclusions(c, event, replaced);
            // Exclusions match exact seconds since 1970, so an EXDATE or RECURRENCE-ID removes
            // only a start equal to it.
            std::erase_if(starts, [&](Date d) { return excluded.contains(secondsSince1970(d)); });
        }
        for (Date s : starts) {
            if (!overlaps(s, length)) continue;
            // A refused start skips just that occurrence, unless the cap is full, in which case
            // the rest of this component is dropped.
            if (!cap.admit(s)) {
                if (cap.isFull()) return;
                continue;
            }
            event.start = s;
            event.end = endOf(s, length);
            // When the text budget runs out, this component stops, and cutShort ends the loop in
            // events.
            if (!spending.keep(event)) return;
            out.push_back(event);
        }
    }

    Date endOf(Date s, const Length& length) const {
        // Day lengths are added in the local calendar, so an all-day event spans whole local days
        // even across a daylight-saving change.
        return length.days > 0 ? local.adding(CalendarUnit::day, length.days, s)
                               : s + length.seconds;
    }

    bool overlaps(Date s, const Length& length) const {
        const Date e = endOf(s, length);
        // With an interval of [10, 20), a start at 20 is excluded and an event from 5 to 10 is
        // excluded. A zero-length event at 10 is included.
        return s < interval.end && (e > interval.start || (e == s && s >= interval.start));
    }

    StoredEvent describe(icalcomponent* c, const std::string& calendarID, std::size_t index,
                         const icaltimetype& start) const {
        StoredEvent event;
        event.eventIdentifier = text(icalcomponent_get_uid(c));
        // Without a UID the identifier is the calendar id, '#' and the component's index, such as
        // "work#3".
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
        return event;
    }

    static bool repeats(icalcomponent* c) {
        return icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) == nullptr &&
               (icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr ||
                icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY) != nullptr);
    }

    // Sorted and unique. Only occurrences that may overlap the interval are walked: those that
    // start from one occurrence's length before it.
    std::vector<Date> occurrenceStarts(icalcomponent* c, const icaltimetype& start, Date first,
                                       const Length& length) {
        std::vector<Date> starts;
        // Starts earlier than one occurrence's length plus an hour before the interval cannot
        // reach it. A two-hour event and an interval starting at T give from = T − 10800 s.
        Date from = interval.start - (length.days * 86400.0 + length.seconds + 3600.0);
        if (first >= from) starts.push_back(first);
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
            walkRule(
                icalproperty_get_rrule(p), start, first, from, interval.end, local,
                [&](Date d) { return overlaps(d, length); }, spending, cap, starts);
        }
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
            // Each RDATE costs one visit. RDATEs are not checked against the interval here;
            // overlaps filters them later in expand.
            if (!spending.visit()) break;
            icaltimetype t = zoned(root, p, icalproperty_get_rdate(p).time);
            if (!icaltime_is_null_time(t)) starts.push_back(instant(t, local));
        }
        // RRULE walks and RDATEs can produce the same start, so the list is sorted and made
        // unique.
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        return starts;
    }

    std::set<double> exclusions(icalcomponent* c, const StoredEvent& event,
                                const std::map<std::string, std::set<double>>& replaced) const {
        std::set<double> excluded;
        // Occurrences replaced by separate components are found by UID, so an event without a UID
        // has none.
        if (event.eventIdentifier) {
            if (auto r = replaced.find(*event.eventIdentifier); r != replaced.end()) {
                excluded = r->second;
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
            excluded.insert(secondsSince1970(instant(timeOf(root, p), local)));
        }
        return excluded;
    }
};

// Occurrences that a separate component of the same event replaces.
std::map<std::string, std::set<double>> replacedOccurrences(
    icalcomponent* root, const std::vector<icalcomponent*>& components, const Calendar& local) {
    std::map<std::string, std::set<double>> replaced;
    for (icalcomponent* c : components) {
        icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        const char* uid = icalcomponent_get_uid(c);
        if (rid != nullptr && uid != nullptr) {
            // Keyed by UID. Each recurrence id is stored as the seconds-since-1970 value that
            // exclusions compares against.
            replaced[uid].insert(secondsSince1970(instant(timeOf(root, rid), local)));
        }
    }
    return replaced;
}

// Time-zone definitions whose rules change more often than daily: libical expands every change
// from the rule's start (a minutely rule since 1970 runs for minutes and fills the memory). Such
// a zone is dropped when the system knows its name, else its rules are cut to their first
// changes, which leaves the zone's fixed offsets.
void refuseFastZoneRules(icalcomponent* root) {
    // The zones are collected first, so removing one does not disturb libical's walk over the
    // root's components.
    std::vector<icalcomponent*> zones;
    for (icalcomponent* z = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT);
         z != nullptr; z = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT)) {
        zones.push_back(z);
    }
    for (icalcomponent* zone : zones) {
        std::vector<std::pair<icalcomponent*, icalproperty*>> fast;
        for (icalcomponent* o = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
             o != nullptr; o = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
            for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_RRULE_PROPERTY);
                 p != nullptr; p = icalcomponent_get_next_property(o, ICAL_RRULE_PROPERTY)) {
                icalrecurrencetype_frequency freq = icalproperty_get_rrule(p).freq;
                if (freq == ICAL_SECONDLY_RECURRENCE || freq == ICAL_MINUTELY_RECURRENCE ||
                    freq == ICAL_HOURLY_RECURRENCE) {
                    fast.emplace_back(o, p);
                }
            }
        }
        if (fast.empty()) continue;
        icalproperty* tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char* name = tzid ? icalproperty_get_tzid(tzid) : nullptr;
        // Once the definition is removed, zoned no longer finds it in the file and falls back to
        // the built-in zone of the same name.
        if (name != nullptr && icaltimezone_get_builtin_timezone(name) != nullptr) {
            icalcomponent_remove_component(root, zone);
            icalcomponent_free(zone);
            continue;
        }
        // Only the fast RRULEs are removed; the observances themselves stay.
        for (auto [observance, rule] : fast) {
            icalcomponent_remove_property(observance, rule);
            icalproperty_free(rule);
        }
    }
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
    // The tail is the last 512 bytes, or the whole text when it is shorter.
    std::string_view tail = data.substr(data.size() - std::min(data.size(), kTailBytes));
    if (!looksLikeCompleteICalendar(data, tail)) {
        throw std::runtime_error("not a complete iCalendar file");
    }
    // The copy gives libical a NUL-terminated string, which a string_view does not guarantee.
    std::string copy(data);
    icalcomponent* root = icalparser_parse_string(copy.c_str());
    if (root == nullptr) throw std::runtime_error("not a complete iCalendar file");
    // The root is wrapped before the type check, so it is freed when the check throws.
    ICalendarFile file(root);
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        throw std::runtime_error("not a complete iCalendar file");
    }
    refuseFastZoneRules(root);
    return file;
}

ICalendarFile ICalendarFile::read(const std::filesystem::path& path) {
    // Only a regular file: a pipe or device in a calendar folder is never waited on.
    auto found = readRegularFile(path, kMaxFileBytes, Links::follow);
    // An absent file and an unreadable one both throw. The unreadable case carries the reason text
    // that readRegularFile gives.
    if (found.outcome == FileRead::Outcome::absent) throw std::runtime_error("cannot be read");
    if (found.outcome == FileRead::Outcome::unreadable) throw std::runtime_error(found.text);
    return parse(found.text);
}

ICalendarFile ICalendarFile::readHeader(const std::filesystem::path& path) {
    const int fd = openRegularFile(path, Links::follow);
    if (fd < 0) cannotRead();
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        cannotRead();
    }
    // A negative size is treated as zero.
    const auto size = static_cast<std::size_t>(std::max<off_t>(0, status.st_size));
    std::string head = readBytes(fd, 0, std::min(size, kHeaderBytes));
    // Reads the last 512 bytes, or the whole file when it is smaller.
    std::string tail = readBytes(fd, static_cast<off_t>(size - std::min(size, kTailBytes)),
                                 std::min(size, kTailBytes));
    ::close(fd);
    if (!looksLikeCompleteICalendar(head, tail)) {
        throw std::runtime_error("not a complete iCalendar file");
    }
    // The calendar's own properties come before its first component.
    std::size_t cut = std::min(head.find("\nBEGIN:", 1), head.find("\nEND:", 1));
    if (cut != std::string::npos) head.resize(cut + 1);
    return parse(head + "END:VCALENDAR\r\n");
}

std::optional<std::string> ICalendarFile::name() const {
    // Returns the first X-WR-CALNAME with a non-empty value. Empty ones are passed over.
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
    // Only the first COLOR property is read, and its text is converted by colorFromHex.
    return colorFromHex(value);
}

std::vector<StoredEvent> ICalendarFile::events(const DateInterval& interval,
                                               const std::string& calendarID, const Calendar& local,
                                               Budget& budget) const {
    icalcomponent* root = root_.get();
    std::vector<icalcomponent*> components;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        components.push_back(c);
    }
    const auto replaced = replacedOccurrences(root, components, local);

    // cutShort is reset for each call, while the counts and the cap stay in the budget across
    // calls that share it.
    budget.cutShort.reset();
    // The cap is created once, from the local calendar and the start of the first interval it is
    // used with.
    if (!budget.kept) budget.kept.emplace(local, interval.start);
    Expansion expansion{root, interval, local, budget, *budget.kept};
    std::vector<StoredEvent> out;
    // Expansion stops after the component during which the budget ran out. Events kept before that
    // are still returned.
    for (std::size_t index = 0; index < components.size() && !budget.cutShort; ++index) {
        expansion.expand(components[index], calendarID, index, replaced, out);
    }
    return out;
}

}  // namespace kelto::platform
