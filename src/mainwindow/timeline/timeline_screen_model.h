#pragma once

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/calendar_event.h"
#include "core/project.h"
#include "core/weekly_schedule.h"
#include "db/query.h"
#include "mainwindow/timeline/timeline_block.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_grouping.h"
#include "mainwindow/timeline/timeline_selection_summary.h"
#include "projects/project_queries.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"
#include "shell/kit/observed_value.h"
#include "storage/timeline_segment.h"

namespace kelto {

class AppDatabase;
class UndecodableRows;
class CalendarService;
namespace kit {
class Preferences;
}  // namespace kit

// The timeline of one day: the day's observed data and calendar events, the selection and what
// the inspector says about it, the pending deletion and the error to show, and the preferences
// of the view. One State, replaced as a whole and announced by changed() only when it changed.
// Reads run on the database's readers, writes on the environment's pool; late answers are
// dropped.
class TimelineScreenModel : public QObject {
    Q_OBJECT
public:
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
        // What the inspector shows; none without a selection.
        std::optional<TimelineSelectionSummary> inspection;
        std::vector<IndentedProject> projectChoices;
        double totalSeconds = 0;
        // Whether the zoom has room for a step each way.
        bool canZoomIn = true;
        bool canZoomOut = true;

        bool operator==(const State&) const = default;
    };

    // `calendar` may be null (no calendar events). The database and the preferences outlive
    // the model.
    TimelineScreenModel(AppDatabase& database, CalendarService* calendar,
                        kit::Preferences& preferences, kit::Environment environment = {},
                        QObject* parent = nullptr);
    ~TimelineScreenModel() override;

    const State& state() const { return state_; }
    const kit::Environment& environment() const { return environment_; }
    // What the canvas draws of a state.
    static TimelineCanvasInput canvasInput(const State& state);
    // One run of the day's observation: the live projects, the day's segments and the work hours
    // of this device.
    static Data read(db::Connection& db, const DateInterval& day, const std::string& deviceID,
                     UndecodableRows& undecodable);

    // Shows a day: empties the selection and restarts both loads, also for a new anchor inside
    // the same day. The first call starts the screen.
    void setDay(const PeriodSelection& day);
    // Reads the day again in the environment's calendar: a zone change moves the day's bounds
    // and reloads; otherwise nothing happens.
    void followCalendar();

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
    // One visible step of the zoom, within its bounds.
    void zoomIn() { setHourHeight(TimelineCanvasLayout::zoomedIn(state_.hourHeight)); }
    void zoomOut() { setHourHeight(TimelineCanvasLayout::zoomedOut(state_.hourHeight)); }
    void setGrouping(TimelineGrouping grouping);

    // Pure rules, for the model and its tests.
    static double readHourHeight(const kit::Preferences& preferences);
    static std::set<std::string> selecting(const std::set<std::string>& selected,
                                           const std::vector<std::string>& ids, bool extending);

signals:
    void changed();

private:
    // The key of the events load: the day's bounds, the calendar's revision, shown or not.
    struct EventsKey {
        DateInterval day;
        qint64 revision = 0;
        bool shown = false;
        bool operator==(const EventsKey&) const = default;
    };

    void loadEvents();
    void readPreferences(State& next) const;
    // Derives the rest of `next` and publishes it.
    void update(State next);
    std::vector<std::string> onDay(const std::vector<std::string>& ids) const;
    template <class Write>
    void write(Write write, std::function<void()> onSuccess);

    AppDatabase& database_;
    QPointer<CalendarService> calendarService_;
    kit::Preferences& preferences_;
    kit::Environment environment_;
    State state_;
    bool started_ = false;
    kit::ObservedValue<DateInterval, Data> data_;
    kit::ObservedValue<EventsKey, std::vector<CalendarEvent>> events_;
    // Shared with the fetches on the readers, so each bad row is logged once.
    std::shared_ptr<UndecodableRows> undecodable_;
};

}  // namespace kelto
