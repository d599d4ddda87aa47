#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "core/project.h"
#include "core/weekly_schedule.h"
#include "db/observation.h"
#include "mainwindow/timeline/timeline_block.h"
#include "mainwindow/timeline/timeline_grouping.h"
#include "projects/project_queries.h"
#include "reporting/period.h"
#include "storage/timeline_segment.h"

namespace kelto {

class AppDatabase;
class UndecodableRows;
class CalendarService;
namespace kit {
class Preferences;
class QueuedDelivery;
}  // namespace kit

// The timeline of one day: the day's observed data and calendar events, the selection, the
// pending deletion and the error to show, and the preferences of the view. One State, replaced
// as a whole and announced by changed(). Reads run on the database's readers, writes on the
// background pool; late answers are dropped by generation.
class TimelineScreenModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHourHeightKey = "timeline.hourHeight";
    static constexpr const char* kGroupingKey = "timeline.grouping";
    static constexpr const char* kShowCalendarKey = "calendar.showOnTimeline";

    // What one run of the day's observation delivers.
    struct Data {
        std::vector<TimelineSegment> segments;
        std::map<std::string, Project> projects;
        std::optional<WeeklySchedule> workHours;
        bool isLoaded = false;
        bool operator==(const Data&) const = default;
    };

    struct State {
        PeriodSelection day;
        DateInterval dayInterval;
        Data data;
        std::vector<CalendarEvent> events;
        std::set<std::string> selectedSegmentIDs;
        // Non-empty while the delete confirmation is up.
        std::vector<std::string> segmentsToDelete;
        // Present while the error alert is up; shown verbatim.
        std::optional<std::string> errorMessage;
        bool showsInspector = false;
        // Preferences.
        double hourHeight = 180;
        TimelineGrouping grouping = TimelineGrouping::chronological;
        bool showCalendar = true;
        // Derived from the above at every change.
        bool showsCalendar = false;
        std::vector<TimelineSegment> selectedSegments;
        std::vector<IndentedProject> projectChoices;
        double totalSeconds = 0;
    };

    // `calendar` may be null (no calendar events). The database and the preferences outlive
    // the model.
    TimelineScreenModel(AppDatabase& database, CalendarService* calendar,
                        kit::Preferences& preferences, QObject* parent = nullptr);
    ~TimelineScreenModel() override;

    const State& state() const { return state_; }
    // The calendar of the user's time zone and locale, read again for each day.
    const Calendar& calendar() const { return calendar_; }

    // Shows a day: empties the selection and restarts both loads, also for a new anchor inside
    // the same day. The first call starts the screen.
    void setDay(const PeriodSelection& day);
    // Fixes the calendar days are read in (instead of the user's current one); reloads.
    void setCalendar(const Calendar& calendar);

    // A block or none; extending toggles the block as a whole.
    void select(const TimelineBlock* block, bool extending);
    // Assigns the segments (none: back to the rules). Ids not among the day's segments are
    // dropped first; nothing left means no write.
    void assign(const std::vector<std::string>& segmentIDs,
                const std::optional<std::string>& projectID);
    // Raises the delete confirmation for the segments.
    void requestDelete(const std::vector<std::string>& segmentIDs);
    // The confirmation's "Delete": deletes the pending segments that are still on the day.
    void confirmDelete();
    // The confirmation closed any other way: nothing is deleted.
    void cancelDelete();
    void dismissError();
    void setShowsInspector(bool shows);
    void toggleInspector() { setShowsInspector(!state_.showsInspector); }
    void setHourHeight(double hourHeight);
    void setGrouping(TimelineGrouping grouping);

    // Pure rules, for the model and its tests.
    static double readHourHeight(const kit::Preferences& preferences);
    static TimelineGrouping readGrouping(const kit::Preferences& preferences);
    static std::set<std::string> selecting(const std::set<std::string>& selected,
                                           const std::vector<std::string>& ids, bool extending);

signals:
    void changed();

private:
    void startObservation();
    void loadEvents();
    void readPreferences();
    void update();
    std::vector<std::string> onDay(const std::vector<std::string>& ids) const;
    template <class Write>
    void runWrite(Write write, std::function<void()> onSuccess);

    AppDatabase& database_;
    QPointer<CalendarService> calendarService_;
    kit::Preferences& preferences_;
    Calendar calendar_;
    std::optional<Calendar> fixedCalendar_;
    State state_;
    bool started_ = false;
    db::Observation observation_;
    std::uint64_t observationGeneration_ = 0;
    std::uint64_t eventsGeneration_ = 0;
    // The key of the last events load: day, revision, shown.
    struct EventsKey {
        PeriodSelection day;
        qint64 revision = 0;
        bool shown = false;
        bool operator==(const EventsKey&) const = default;
    };
    std::optional<EventsKey> eventsKey_;
    std::shared_ptr<kit::QueuedDelivery> delivery_;
    // Shared with the fetches on the readers, so each bad row is logged once.
    std::shared_ptr<UndecodableRows> undecodable_;
};

}  // namespace kelto
