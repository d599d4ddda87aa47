/*
 * Keeps the calendar list, the user's choice of which calendars count, and a small cache of event
 * lists, all on the GUI thread. The constructor reads the access, loads the stored choices and
 * builds the list; the store's `changed` signal then re-reads the access, empties the cache,
 * rebuilds the list and raises the revision. `events` answers from the cache or starts a detached
 * thread that runs `fetch` and posts the result back through the delivery made for the store's
 * thread. The revision noted before a read and compared on delivery keeps a list read before a
 * change out of the cache.
 */
#include "calendar/calendar_service.h"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

#include "core/log.h"
#include "db/row.h"
#include "platform/occurrence_cap.h"
#include "platform/queued_delivery.h"

namespace kelto {

namespace {

// Intervals cached at most; one more empties the cache.
constexpr std::size_t kMaxCachedIntervals = 16;

// The shortest decimal that reads back as the same double, with ".0" after a whole number
// ("1700000000.0", "1700000000.25"); very large and very small magnitudes in exponent form.
std::string doubleText(double v) {
    char buffer[64];
    double magnitude = std::fabs(v);
    // 9007199254740992 is 2^53: magnitudes from 1e-4 up to below it print in fixed form, so
    // 1700000000.25 stays plain while 1e20 or 1e-5 take exponent form; zero is plain too.
    bool plain = v == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, format);
    // When `to_chars` fails the text is empty rather than holding part of a number.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Only fixed text gets the suffix: 1700000000 prints "1700000000" and becomes "1700000000.0";
    // exponent text is left as it is.
    if (plain && text.find('.') == std::string::npos) text += ".0";
    return text;
}

CalendarAccess accessOf(platform::CalendarAuthorization authorization) {
    switch (authorization) {
        case platform::CalendarAuthorization::notDetermined:
            return CalendarAccess::notDetermined;
        case platform::CalendarAuthorization::granted:
            return CalendarAccess::granted;
        case platform::CalendarAuthorization::denied:
            return CalendarAccess::denied;
        case platform::CalendarAuthorization::restricted:
            return CalendarAccess::restricted;
    }
    // A value outside the four cases reads as restricted.
    return CalendarAccess::restricted;
}

}  // namespace

CalendarService::CalendarService(AppDatabase& database, std::shared_ptr<platform::EventStore> store,
                                 QObject* parent)
    : QObject(parent),
      database_(database),
      store_(std::move(store)),
      toStore_(platform::QueuedDelivery::to(store_.get())) {
    // Order matters: `reloadCalendars` checks the access and reads `selection_`, so both must be
    // set before it runs.
    access_ = currentAccess();
    loadSelection();
    reloadCalendars();
    connect(store_.get(), &platform::EventStore::changed, this, &CalendarService::storeChanged);
}

CalendarService::~CalendarService() {
    // Reads still running keep the store alive themselves; quitting never waits for them.
    reads_.request_stop();
}

std::vector<CalendarInfo> CalendarService::enabledCalendars() const {
    std::vector<CalendarInfo> out;
    std::copy_if(calendars_.begin(), calendars_.end(), std::back_inserter(out),
                 [](const CalendarInfo& c) { return c.isEnabled; });
    return out;
}

CalendarAccess CalendarService::currentAccess() const {
    return accessOf(store_->authorization());
}

void CalendarService::requestAccess() {
    // The callback may come after the service is gone; the guard then skips the re-read but still
    // logs an error.
    QPointer<CalendarService> self(this);
    store_->requestAccess([self](std::optional<std::string> error) {
        if (error) log("calendar")->error("Calendar access request failed: {}", *error);
        if (self) self->refreshAccess();
    });
}

void CalendarService::refreshAccess() {
    // Unchanged access does nothing; a change goes through `storeChanged`, which stores the new
    // access and emits `accessChanged`.
    if (currentAccess() == access_) return;
    storeChanged();
}

void CalendarService::openSettings() {
    store_->openSettings();
}

void CalendarService::loadSelection() {
    try {
        // Rows are read on the pool; a repeated identifier keeps the last row's value.
        selection_ = database_.pool().read([](db::Connection& db) {
            std::map<std::string, bool> out;
            auto st =
                db::prepare(db, "SELECT calendar_identifier, enabled FROM calendar_selection");
            while (st.executeStep()) {
                const db::Row row(st);
                out.insert_or_assign(row.text(0), row.integer(1) != 0);
            }
            return out;
        });
    } catch (const std::exception&) {
        // Every calendar then follows its default.
        selection_.clear();
    }
}

void CalendarService::reloadCalendars() {
    std::vector<CalendarInfo> list;
    // Without granted access the list becomes empty, which still emits a change when calendars
    // were listed before.
    if (isAuthorizedForReload()) {
        for (const auto& calendar : store_->calendars()) {
            CalendarInfo info;
            info.id = calendar.id;
            info.title = calendar.title;
            info.sourceTitle = calendar.sourceTitle.value_or("");
            info.colorHex = calendar.color ? hex(*calendar.color) : std::nullopt;
            auto chosen = selection_.find(calendar.id);
            // A calendar with no stored choice is on unless it is a birthday calendar.
            info.isEnabled = chosen != selection_.end() ? chosen->second : !calendar.isBirthday;
            list.push_back(std::move(info));
        }
        // Plain byte order of UTF-8 text is code-point order.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            // By account title, then title; the stable sort keeps the store's order among equal
            // pairs.
            return std::tie(a.sourceTitle, a.title) < std::tie(b.sourceTitle, b.title);
        });
    }
    // Comparing whole lists avoids a `calendarsChanged` signal when nothing differs.
    if (list == calendars_) return;
    calendars_ = std::move(list);
    emit calendarsChanged();
}

std::optional<std::string> CalendarService::setEnabled(bool enabled,
                                                       const std::string& calendarID) {
    try {
        database_.writer().write([&](db::Connection& db) {
            db::execute(
                db,
                "INSERT INTO calendar_selection (calendar_identifier, enabled) VALUES (?, ?)\n"
                "ON CONFLICT(calendar_identifier) DO UPDATE SET enabled = excluded.enabled",
                calendarID, enabled);
        });
    } catch (const std::exception& e) {
        log("calendar")->error("Could not save the calendar selection: {}", e.what());
        return std::string(e.what());
    }
    // Memory changes only after the write succeeded; the cache is emptied and the revision raised
    // because the set of counted calendars changed.
    selection_.insert_or_assign(calendarID, enabled);
    reloadCalendars();
    cache_.clear();
    raiseRevision();
    return std::nullopt;
}

void CalendarService::storeChanged() {
    // A store's access may follow what it holds (the calendar files of the desktop).
    if (const CalendarAccess now = currentAccess(); now != access_) {
        access_ = now;
        emit accessChanged();
    }
    cache_.clear();
    reloadCalendars();
    raiseRevision();
}

void CalendarService::raiseRevision() {
    ++revision_;
    emit revisionChanged();
}

void CalendarService::events(const DateInterval& interval, QObject* context, EventsHandler done) {
    // Without access `done` runs at once with an empty list, before this call returns.
    if (access_ != CalendarAccess::granted) return done({});
    // Cached lists are keyed by the interval's start and end in seconds.
    IntervalKey key{secondsSince1970(interval.start), secondsSince1970(interval.end)};
    if (auto cached = cache_.find(key); cached != cache_.end()) return done(cached->second);
    std::set<std::string> ids;
    for (const auto& calendar : calendars_) {
        if (calendar.isEnabled) ids.insert(calendar.id);
    }
    // No enabled calendar means no thread is started.
    if (ids.empty()) return done({});

    const qint64 noted = revision_;
    // A null context means `done` always runs; a given context that has since been destroyed skips
    // `done`, though the result is still cached.
    const bool guarded = context != nullptr;
    QPointer<QObject> receiver(context);
    QPointer<CalendarService> self(this);
    auto deliver = [=, done = std::move(done)](const Fetched& fetched) {
        if (!self) return;
        if (fetched.leftOut && !self->reportedLeftOut_) {
            self->reportedLeftOut_ = true;
            log("calendar")->warn("Left out calendar events: {}", *fetched.leftOut);
        }
        const std::vector<CalendarEvent>& result = fetched.events;
        // A list read before a change would outlive the change in the cache.
        if (self->revision_ == noted) {
            // The cache holds at most 16 lists: storing a 17th first empties it, leaving one.
            if (self->cache_.size() >= kMaxCachedIntervals) self->cache_.clear();
            self->cache_[key] = result;
        }
        if (!guarded || receiver) done(result);
    };
    // A thread of its own rather than the shared pool, which the application waits for when it
    // quits: a slow read must not hold quitting up.
    std::thread([store = store_, home = toStore_, ids, interval, stop = reads_.get_token(),
                 deliver = std::move(deliver)]() mutable {
        // On an exception the default, empty result with nothing left out is delivered.
        Fetched result;
        try {
            // The token comes from `reads_`, so the destructor's stop request reaches reads still
            // in the store.
            result = fetch(*store, ids, interval, stop);
        } catch (const std::exception& e) {
            log("calendar")->error("Could not read calendar events: {}", e.what());
        }
        // Back to the store's thread, which also releases the store there.
        home->post([store = std::move(store), deliver = std::move(deliver),
                    result = std::move(result)] { deliver(result); });
    }).detach();
}

CalendarService::Fetched CalendarService::fetch(const platform::EventStore& store,
                                                const std::set<std::string>& calendarIDs,
                                                const DateInterval& interval,
                                                std::stop_token stop) {
    // The colour map doubles as the set of chosen calendars the store still has; ids it no longer
    // lists are dropped.
    std::map<std::string, std::optional<std::string>> colors;
    std::vector<std::string> chosen;
    for (const auto& calendar : store.calendars()) {
        if (!calendarIDs.contains(calendar.id)) continue;
        chosen.push_back(calendar.id);
        colors[calendar.id] = calendar.color ? hex(*calendar.color) : std::nullopt;
    }
    if (chosen.empty()) return {};

    std::vector<CalendarEvent> out;
    for (auto& stored : store.events(interval, chosen, stop)) {
        auto color = colors.find(stored.calendarID);
        // Cancelled events, and events from calendars not chosen, are skipped.
        if (stored.cancelled || color == colors.end()) continue;
        CalendarEvent event;
        event.id = stored.eventIdentifier.value_or(stored.calendarItemIdentifier) + "@" +
                   doubleText(secondsSince1970(stored.start));
        event.calendarID = stored.calendarID;
        // A missing or empty title shows as "Untitled event".
        event.title = stored.title && !stored.title->empty() ? *stored.title : "Untitled event";
        event.start = stored.start;
        event.end = stored.end;
        event.isAllDay = stored.isAllDay;
        if (stored.location && !stored.location->empty()) event.location = stored.location;
        event.url = stored.url;
        event.colorHex = color->second;
        out.push_back(std::move(event));
    }
    // Sorting comes before the cap so it admits the earliest events first.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return std::tie(a.start, a.id) < std::tie(b.start, b.id);
    });
    // Whatever the store handed over: the first that start are kept, in order.
    platform::OccurrenceCap cap(Calendar::current(), interval.start);
    // The cap counts from the interval's start; its `leftOut` reason travels back for a single log
    // line.
    std::erase_if(out, [&](const CalendarEvent& event) { return !cap.admit(event.start); });
    return {std::move(out), cap.leftOut()};
}

std::optional<std::string> CalendarService::hex(const Rgb& color) {
    int channels[3];
    const double values[3] = {color.red, color.green, color.blue};
    // Example: 0.5 gives lround(127.5) = 128, printed "80"; 1.2 clamps to 1.0, giving "FF". A NaN
    // in any channel gives no colour.
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(values[i])) return std::nullopt;
        channels[i] = static_cast<int>(std::lround(std::clamp(values[i], 0.0, 1.0) * 255));
    }
    char text[8];
    // Eight bytes fit '#', six hex digits and the terminating zero.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channels[0], channels[1], channels[2]);
    return std::string(text);
}

}  // namespace kelto
