#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/calendar_event.h"
#include "core/color.h"
#include "platform/event_store.h"
#include "storage/app_database.h"

namespace kelto {

namespace platform {
class QueuedDelivery;
}

enum class CalendarAccess { notDetermined, granted, denied, restricted };

// One calendar as the calendar settings list it.
struct CalendarInfo {
    std::string id;
    std::string title;
    // The account's title; empty for a calendar without one.
    std::string sourceTitle;
    // "#RRGGBB"; none when the calendar has no colour.
    std::optional<std::string> colorHex;
    bool isEnabled = true;

    bool operator==(const CalendarInfo&) const = default;
};

// The program's one door to the user's calendars: access, the calendars with the user's choice
// of which ones count, and the events of an interval, cached until something changes. Lives on
// the GUI thread; event reads run on a worker thread.
class CalendarService : public QObject {
    Q_OBJECT
    Q_PROPERTY(kelto::CalendarAccess access READ access NOTIFY accessChanged)
    Q_PROPERTY(std::vector<kelto::CalendarInfo> calendars READ calendars NOTIFY calendarsChanged)
    // Raised whenever event lists may have changed.
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    using EventsHandler = std::function<void(const std::vector<CalendarEvent>&)>;

    CalendarService(AppDatabase& database, std::shared_ptr<platform::EventStore> store,
                    QObject* parent = nullptr);
    // Asks event reads still running to stop, without waiting for them.
    ~CalendarService() override;

    CalendarAccess access() const { return access_; }
    const std::vector<CalendarInfo>& calendars() const { return calendars_; }
    qint64 revision() const { return revision_; }
    bool isAuthorized() const { return access_ == CalendarAccess::granted; }
    std::vector<CalendarInfo> enabledCalendars() const;

    // Asks for access, then reads the access again.
    void requestAccess();
    // Re-reads the access; a change reloads the calendars and raises the revision. The owner
    // calls it when the program becomes active: the user may have granted access elsewhere.
    void refreshAccess();
    void openSettings();
    // Stores whether the calendar's events count. A write that fails is logged and its text
    // returned; the calendar then keeps its previous choice, so nothing shows what was not kept.
    std::optional<std::string> setEnabled(bool enabled, const std::string& calendarID);

    // The events of the interval, sorted by start, then id, handed to `done` on the GUI thread:
    // at once when nothing needs reading, else when the read is done and only while `context`
    // (when given) still exists. Never fails: read errors give an empty list. The read runs on
    // a thread of its own and hands on at most a few hundred events a day and a few thousand in
    // all (the first that start); what is left out is logged once.
    void events(const DateInterval& interval, QObject* context, EventsHandler done);

    // "#RRGGBB" of an sRGB colour, channels clamped to 0...1; none for a channel that is no
    // number.
    static std::optional<std::string> hex(const Rgb& color);

signals:
    void accessChanged();
    void calendarsChanged();
    void revisionChanged();

private:
    using IntervalKey = std::pair<double, double>;

    CalendarAccess currentAccess() const;
    void loadSelection();
    void reloadCalendars();
    bool isAuthorizedForReload() const { return currentAccess() == CalendarAccess::granted; }
    void storeChanged();
    void raiseRevision();
    struct Fetched {
        std::vector<CalendarEvent> events;
        // Why events were left out; none when none were.
        std::optional<std::string> leftOut;
    };
    static Fetched fetch(const platform::EventStore& store,
                         const std::set<std::string>& calendarIDs, const DateInterval& interval,
                         std::stop_token stop);

    AppDatabase& database_;
    std::shared_ptr<platform::EventStore> store_;
    // Made on the store's thread, which is this service's.
    std::shared_ptr<platform::QueuedDelivery> toStore_;
    CalendarAccess access_ = CalendarAccess::notDetermined;
    std::vector<CalendarInfo> calendars_;
    qint64 revision_ = 0;
    std::map<std::string, bool> selection_;
    std::map<IntervalKey, std::vector<CalendarEvent>> cache_;
    std::stop_source reads_;
    bool reportedLeftOut_ = false;
};

}  // namespace kelto
