/*
 * Keeps the Timeline's single State. Each action copies state_, changes the copy and passes it to
 * update(), which recomputes the derived fields and hands the result to kit::publish with
 * changed() as its announcement. Two observed values feed the state: data_, keyed by the day's
 * interval, runs read() through the database's observation and delivers on the GUI executor;
 * events_, keyed by interval, calendar revision and visibility, asks the calendar service.
 * setDay() must come first, because followCalendar(), the calendar reloads and the showCalendar
 * reload all do nothing until it runs. Writes go through write(), which runs a ProjectStore on the
 * environment's pool and turns any failure into errorMessage.
 */
#include "mainwindow/timeline/timeline_screen_model.h"

#include <algorithm>
#include <cmath>

#include "calendar/calendar_service.h"
#include "core/log.h"
#include "db/observation.h"
#include "mainwindow/timeline/timeline_layout.h"
#include "projects/project_store.h"
#include "shell/kit/release_off_thread.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/kit/run_in_background.h"
#include "shell/ui_preferences.h"
#include "storage/activity_queries.h"
#include "storage/app_database.h"
#include "storage/tracking_gates.h"
#include "storage/undecodable_rows.h"

namespace kelto {

TimelineScreenModel::TimelineScreenModel(AppDatabase& database, CalendarService* calendar,
                                         kit::Preferences& preferences,
                                         kit::Environment environment, QObject* parent)
    : QObject(parent),
      database_(database),
      calendarService_(calendar),
      preferences_(preferences),
      environment_(std::move(environment)),
      data_(
          [this](const DateInterval& interval, auto deliver, auto fail) {
              // The device id is read once, when the load starts, and captured by value, so the
              // reader works from that copy.
              const std::string deviceID = database_.localDevice().id;
              return std::make_shared<db::Observation>(database_.observe(
                  [interval, deviceID, undecodable = undecodable_](db::Connection& db) {
                      // Every fetch shares one UndecodableRows through a copied pointer, so rows
                      // found bad in one run are known to later runs.
                      return read(db, interval, deviceID, *undecodable);
                  },
                  kit::guiExecutor(this), [deliver](const Data& data) { deliver(data); }, fail));
          },
          [this](Data data) {
              // Only the data is replaced; the selection ids stay as they are. update() rebuilds
              // selectedSegments from them, so ids no longer on the day drop out of the inspector
              // but remain in selectedSegmentIDs.
              State next = state_;
              next.data = std::move(data);
              update(std::move(next));
          },
          [this](const std::string& error) {
              // A failed load is published as a loaded, empty day rather than being left unloaded.
              log("database")->error("Could not load the timeline: {}", error);
              State next = state_;
              next.data = Data{};
              next.data.isLoaded = true;
              update(std::move(next));
          }),
      events_(
          [this](const EventsKey& key, auto deliver, auto) -> std::shared_ptr<void> {
              // With no calendar service, or when events aren't shown, deliver is never called. No
              // handle is returned for the load. loadEvents() has already cleared the old events
              // for the hidden case.
              if (key.shown && calendarService_) calendarService_->events(key.day, this, deliver);
              return nullptr;
          },
          [this](std::vector<CalendarEvent> events) {
              State next = state_;
              next.events = std::move(events);
              update(std::move(next));
          }),
      undecodable_(std::make_shared<UndecodableRows>()) {
    // The preferences are read before any listener is registered, so state_ starts with them.
    readPreferences(state_);
    auto preferenceChanged = [this] {
        State next = state_;
        readPreferences(next);
        if (next.grouping != state_.grouping) {
            // The new arrangement merges other blocks: the selection becomes the blocks that
            // show it, so the inspector describes what is highlighted.
            next.selectedSegmentIDs = TimelineLayout::wholeBlocks(
                next.selectedSegmentIDs, next.data.segments, next.grouping,
                TimelineCanvasLayout::minimumDurationFor(next.hourHeight),
                TimelineCanvasLayout::kColumnLimit);
        }
        const bool showCalendarChanged = next.showCalendar != state_.showCalendar;
        update(std::move(next));
        // update() runs first so that state_.showsCalendar is recomputed before loadEvents()
        // builds its key; a flip of the preference changes the key's shown flag and restarts the
        // load.
        if (started_ && showCalendarChanged) loadEvents();
    };
    preferences_.onChange(UIPreferences::timelineHourHeight, this, preferenceChanged);
    preferences_.onChange(UIPreferences::timelineGrouping, this, preferenceChanged);
    preferences_.onChange(UIPreferences::showCalendarOnTimeline, this, preferenceChanged);
    if (calendarService_) {
        auto reload = [this] {
            if (!started_) return;
            // Re-publishing the unchanged state re-derives showsCalendar, because authorization
            // may have changed; loadEvents() then sees the new revision or visibility in its key.
            update(state_);
            loadEvents();
        };
        connect(calendarService_, &CalendarService::revisionChanged, this, reload);
        connect(calendarService_, &CalendarService::accessChanged, this, reload);
    }
}

TimelineScreenModel::~TimelineScreenModel() {
    // The day's data is freed off the GUI thread.
    kit::releaseOffThread(std::move(state_));
}

double TimelineScreenModel::readHourHeight(const kit::Preferences& preferences) {
    return TimelineCanvasLayout::clampedHourHeight(
        preferences.value(UIPreferences::timelineHourHeight));
}

// Without extending, ids replace the selection. With extending, the block toggles as a whole: if
// every id is already selected, all are removed, otherwise all are added. Example: selected {a,b};
// ids [a,b] gives {}, and ids [b,c] gives {a,b,c}. Empty ids clear the selection without extending
// and leave it unchanged with extending, since all_of over nothing is true.
std::set<std::string> TimelineScreenModel::selecting(const std::set<std::string>& selected,
                                                     const std::vector<std::string>& ids,
                                                     bool extending) {
    if (!extending) return {ids.begin(), ids.end()};
    std::set<std::string> result = selected;
    const bool all = std::all_of(ids.begin(), ids.end(),
                                 [&](const std::string& id) { return selected.contains(id); });
    for (const auto& id : ids) {
        if (all) {
            result.erase(id);
        } else {
            result.insert(id);
        }
    }
    return result;
}

TimelineScreenModel::Data TimelineScreenModel::read(db::Connection& db, const DateInterval& day,
                                                    const std::string& deviceID,
                                                    UndecodableRows& undecodable) {
    Data data;
    for (auto& project : ProjectQueries::liveProjects(db)) {
        // The id is copied before the project is moved, because the two emplace arguments may be
        // evaluated in either order.
        std::string id = project.id;
        data.projects.emplace(std::move(id), std::move(project));
    }
    data.segments = ActivityQueries::timelineSegments(db, day, std::nullopt);
    data.workHours = TrackingGates::load(db, deviceID, undecodable).workHours;
    data.isLoaded = true;
    return data;
}

TimelineCanvasInput TimelineScreenModel::canvasInput(const State& s) {
    return {s.data.segments, s.data.projects,   s.data.workHours, s.events,
            s.showsCalendar, s.dayInterval,     s.hourHeight,     s.grouping,
            s.selectedSegmentIDs};
}

void TimelineScreenModel::readPreferences(State& next) const {
    next.hourHeight = readHourHeight(preferences_);
    next.grouping = preferences_.value(UIPreferences::timelineGrouping);
    next.showCalendar = preferences_.value(UIPreferences::showCalendarOnTimeline);
}

// The first call always runs, even for a day equal to the default. After that, an identical day is
// ignored. state_ is published before the loads restart so they read the new dayInterval.
void TimelineScreenModel::setDay(const PeriodSelection& day) {
    if (started_ && day == state_.day) return;
    started_ = true;
    State next = state_;
    next.day = day;
    next.dayInterval = day.interval(environment_.calendar());
    next.selectedSegmentIDs.clear();
    update(std::move(next));
    data_.restart(state_.dayInterval);
    loadEvents();
}

// Only the bounds are recomputed. The selection survives, and an unchanged interval costs nothing.
void TimelineScreenModel::followCalendar() {
    if (!started_) return;
    const DateInterval interval = state_.day.interval(environment_.calendar());
    if (interval == state_.dayInterval) return;
    State next = state_;
    next.dayInterval = interval;
    update(std::move(next));
    data_.setKey(interval);
    loadEvents();
}

// Without a calendar service the revision is 0. A key equal to the current one means nothing
// reloads.
void TimelineScreenModel::loadEvents() {
    const bool shown = state_.showsCalendar;
    const EventsKey key{state_.dayInterval, calendarService_ ? calendarService_->revision() : 0,
                        shown};
    if (events_.key() == key) return;
    // When hidden, the loader never delivers, so the old events are cleared here.
    if (!shown && !state_.events.empty()) {
        State next = state_;
        next.events.clear();
        update(std::move(next));
    }
    events_.restart(key);
}

// A null block yields no ids: without extending this clears the selection, and with extending it
// leaves the selection unchanged. Only a real block opens the inspector.
void TimelineScreenModel::select(const TimelineBlock* block, bool extending) {
    std::vector<std::string> ids;
    if (block) {
        for (const auto& s : block->segments()) ids.push_back(s.id);
    }
    State next = state_;
    next.selectedSegmentIDs = selecting(state_.selectedSegmentIDs, ids, extending);
    if (block) next.showsInspector = true;
    update(std::move(next));
}

// Keeps ids that are among the day's segments, in their given order and without duplicates.
// Example: ids [x,y,x,z] on a day holding x and z give [x,z].
std::vector<std::string> TimelineScreenModel::onDay(const std::vector<std::string>& ids) const {
    std::set<std::string> current;
    for (const auto& s : state_.data.segments) current.insert(s.id);
    std::set<std::string> seen;
    std::vector<std::string> kept;
    for (const auto& id : ids) {
        if (current.contains(id) && seen.insert(id).second) kept.push_back(id);
    }
    return kept;
}

template <class Write>
void TimelineScreenModel::write(Write write, std::function<void()> onSuccess) {
    // The background work captures only the database pointer and the write callable. The error
    // handler puts the message into state, which raises the alert.
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, write = std::move(write)] {
            ProjectStore store(*database);
            write(store);
        },
        [onSuccess = std::move(onSuccess)] {
            if (onSuccess) onSuccess();
        },
        {.message = "Could not change the timeline",
         .category = "database",
         .handler = [this](const std::string& error) {
             State next = state_;
             next.errorMessage = error;
             update(std::move(next));
         }});
}

void TimelineScreenModel::assign(const std::vector<std::string>& segmentIDs,
                                 const std::optional<std::string>& projectID) {
    auto ids = onDay(segmentIDs);
    if (ids.empty()) return;
    // There is no success step here; the selection is left as it is.
    write([ids, projectID](ProjectStore& store) { store.assign(ids, projectID); }, {});
}

void TimelineScreenModel::requestDelete(const std::vector<std::string>& segmentIDs) {
    State next = state_;
    next.segmentsToDelete = segmentIDs;
    update(std::move(next));
}

void TimelineScreenModel::confirmDelete() {
    // The pending ids are read before cancelDelete() empties them, and the confirmation is closed
    // even when nothing is left to delete.
    auto ids = onDay(state_.segmentsToDelete);
    cancelDelete();
    if (ids.empty()) return;
    // The rows shown, not their ids: another row may hold the same id as text.
    const std::set<std::string> chosen(ids.begin(), ids.end());
    std::vector<std::int64_t> rows;
    for (const auto& s : state_.data.segments) {
        if (chosen.contains(s.id)) rows.push_back(s.row);
    }
    // Selected ids are pruned only after the write succeeds; on failure they stay and the error is
    // shown.
    write([rows](ProjectStore& store) { store.deleteSegments(rows); }, [this, ids] {
        State next = state_;
        for (const auto& id : ids) next.selectedSegmentIDs.erase(id);
        update(std::move(next));
    });
}

void TimelineScreenModel::cancelDelete() {
    State next = state_;
    next.segmentsToDelete.clear();
    update(std::move(next));
}

void TimelineScreenModel::dismissError() {
    State next = state_;
    next.errorMessage.reset();
    update(std::move(next));
}

void TimelineScreenModel::setShowsInspector(bool shows) {
    State next = state_;
    next.showsInspector = shows;
    update(std::move(next));
}

void TimelineScreenModel::setHourHeight(double hourHeight) {
    const double clamped = TimelineCanvasLayout::clampedHourHeight(hourHeight);
    // A value that clamps to the current height writes nothing, so zooming at a bound is a no-op.
    if (clamped == state_.hourHeight) return;
    // The preferences announce the change; reading it back updates the state.
    preferences_.set(UIPreferences::timelineHourHeight, clamped);
}

void TimelineScreenModel::setGrouping(TimelineGrouping grouping) {
    if (grouping == state_.grouping) return;
    preferences_.set(UIPreferences::timelineGrouping, grouping);
}

void TimelineScreenModel::update(State s) {
    // The calendar shows only when the preference is on, a service exists and it reports
    // authorization.
    s.showsCalendar = s.showCalendar && calendarService_ && calendarService_->isAuthorized();
    s.selectedSegments.clear();
    s.totalSeconds = 0;
    for (const auto& segment : s.data.segments) {
        // totalSeconds counts every segment of the day, selected or not.
        s.totalSeconds += segment.duration();
        if (s.selectedSegmentIDs.contains(segment.id)) s.selectedSegments.push_back(segment);
    }
    s.inspection.reset();
    if (!s.selectedSegments.empty()) {
        s.inspection = TimelineSelectionSummary::of(s.selectedSegments, s.data.projects,
                                                    environment_.now());
    }
    std::vector<Project> choices;
    // Archived projects are never offered; the rest are flattened from their tree into indented
    // choices.
    for (const auto& [id, project] : s.data.projects) {
        if (!project.archived) choices.push_back(project);
    }
    s.projectChoices = ProjectQueries::flattened(ProjectQueries::tree(choices, {}));
    // At the maximum height canZoomIn is false, and at the minimum canZoomOut is false.
    s.canZoomIn = s.hourHeight < TimelineCanvasLayout::kMaximumHourHeight;
    s.canZoomOut = s.hourHeight > TimelineCanvasLayout::kMinimumHourHeight;
    kit::publish(state_, std::move(s), [this] { emit changed(); });
}

}  // namespace kelto
