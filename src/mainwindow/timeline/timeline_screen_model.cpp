#include "mainwindow/timeline/timeline_screen_model.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>

#include "calendar/calendar_service.h"
#include "core/error_text.h"
#include "core/log.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "projects/project_store.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/preferences.h"
#include "shell/kit/queued_delivery.h"
#include "storage/activity_queries.h"
#include "storage/app_database.h"
#include "storage/tracking_gates.h"
#include "storage/undecodable_rows.h"

namespace kelto {

TimelineScreenModel::TimelineScreenModel(AppDatabase& database, CalendarService* calendar,
                                         kit::Preferences& preferences, QObject* parent)
    : QObject(parent),
      database_(database),
      calendarService_(calendar),
      preferences_(preferences),
      calendar_(Calendar::current()),
      delivery_(kit::QueuedDelivery::to(this)),
      undecodable_(std::make_shared<UndecodableRows>()) {
    readPreferences();
    connect(&preferences_, &kit::Preferences::changed, this, [this] {
        const bool showCalendar = state_.showCalendar;
        readPreferences();
        if (started_ && showCalendar != state_.showCalendar) loadEvents();
        update();
    });
    if (calendarService_) {
        auto reload = [this] {
            if (!started_) return;
            loadEvents();
            update();
        };
        connect(calendarService_, &CalendarService::revisionChanged, this, reload);
        connect(calendarService_, &CalendarService::accessChanged, this, reload);
    }
}

TimelineScreenModel::~TimelineScreenModel() { observation_.cancel(); }

double TimelineScreenModel::readHourHeight(const kit::Preferences& preferences) {
    return TimelineCanvasLayout::clampedHourHeight(preferences.doubleValue(kHourHeightKey, 180));
}

TimelineGrouping TimelineScreenModel::readGrouping(const kit::Preferences& preferences) {
    return preferences.enumValue(kGroupingKey, TimelineGrouping::chronological,
                                 [](std::string_view text) { return parseEnum<TimelineGrouping>(text); });
}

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

void TimelineScreenModel::readPreferences() {
    state_.hourHeight = readHourHeight(preferences_);
    state_.grouping = readGrouping(preferences_);
    state_.showCalendar = preferences_.boolValue(kShowCalendarKey, true);
}

void TimelineScreenModel::setDay(const PeriodSelection& day) {
    if (started_ && day == state_.day) return;
    started_ = true;
    state_.day = day;
    calendar_ = fixedCalendar_.value_or(Calendar::current());
    startObservation();
    loadEvents();
    update();
}

void TimelineScreenModel::setCalendar(const Calendar& calendar) {
    fixedCalendar_ = calendar;
    calendar_ = calendar;
    if (!started_) return;
    startObservation();
    loadEvents();
    update();
}

void TimelineScreenModel::startObservation() {
    state_.selectedSegmentIDs.clear();
    state_.dayInterval = state_.day.interval(calendar_);
    const DateInterval interval = state_.dayInterval;
    const std::string deviceID = database_.localDevice().id;
    const std::uint64_t generation = ++observationGeneration_;
    observation_ = database_.observe(
        [interval, deviceID, undecodable = undecodable_](db::Connection& db) {
            Data data;
            for (auto& project : ProjectQueries::liveProjects(db)) {
                std::string id = project.id;
                data.projects.emplace(std::move(id), std::move(project));
            }
            data.segments = ActivityQueries::timelineSegments(db, interval, std::nullopt);
            data.workHours = TrackingGates::load(db, deviceID, *undecodable).workHours;
            data.isLoaded = true;
            return data;
        },
        kit::guiExecutor(this),
        [this, generation](const Data& data) {
            if (generation != observationGeneration_) return;
            state_.data = data;
            update();
        },
        [this, generation](const std::string& error) {
            if (generation != observationGeneration_) return;
            log("database")->error("Could not load the timeline: {}", error);
            state_.data = Data{};
            state_.data.isLoaded = true;
            update();
        });
}

void TimelineScreenModel::loadEvents() {
    const bool shown = state_.showCalendar && calendarService_ && calendarService_->isAuthorized();
    const EventsKey key{state_.day, calendarService_ ? calendarService_->revision() : 0, shown};
    if (eventsKey_ == key) return;
    eventsKey_ = key;
    const std::uint64_t generation = ++eventsGeneration_;
    if (!shown) {
        state_.events.clear();
        return;
    }
    calendarService_->events(state_.dayInterval, this,
                             [this, generation](const std::vector<CalendarEvent>& events) {
                                 if (generation != eventsGeneration_) return;
                                 state_.events = events;
                                 update();
                             });
}

void TimelineScreenModel::select(const TimelineBlock* block, bool extending) {
    std::vector<std::string> ids;
    if (block) {
        for (const auto& s : block->segments()) ids.push_back(s.id);
    }
    state_.selectedSegmentIDs = selecting(state_.selectedSegmentIDs, ids, extending);
    if (block) state_.showsInspector = true;
    update();
}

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
void TimelineScreenModel::runWrite(Write write, std::function<void()> onSuccess) {
    AppDatabase* database = &database_;
    kit::backgroundPool().start([database, write = std::move(write),
                                 onSuccess = std::move(onSuccess), delivery = delivery_, this] {
        std::optional<std::string> error;
        try {
            ProjectStore store(*database);
            write(store);
        } catch (...) {
            error = currentErrorText();
        }
        delivery->post([this, error, onSuccess] {
            if (error) {
                log("database")->error("Could not change the timeline: {}", *error);
                state_.errorMessage = error;
                update();
            } else if (onSuccess) {
                onSuccess();
            }
        });
    });
}

void TimelineScreenModel::assign(const std::vector<std::string>& segmentIDs,
                                 const std::optional<std::string>& projectID) {
    auto ids = onDay(segmentIDs);
    if (ids.empty()) return;
    runWrite([ids, projectID](ProjectStore& store) { store.assign(ids, projectID); }, {});
}

void TimelineScreenModel::requestDelete(const std::vector<std::string>& segmentIDs) {
    state_.segmentsToDelete = segmentIDs;
    update();
}

void TimelineScreenModel::confirmDelete() {
    auto ids = onDay(state_.segmentsToDelete);
    state_.segmentsToDelete.clear();
    update();
    if (ids.empty()) return;
    runWrite([ids](ProjectStore& store) { store.deleteSegments(ids); }, [this, ids] {
        for (const auto& id : ids) state_.selectedSegmentIDs.erase(id);
        update();
    });
}

void TimelineScreenModel::cancelDelete() {
    state_.segmentsToDelete.clear();
    update();
}

void TimelineScreenModel::dismissError() {
    state_.errorMessage.reset();
    update();
}

void TimelineScreenModel::setShowsInspector(bool shows) {
    state_.showsInspector = shows;
    update();
}

void TimelineScreenModel::setHourHeight(double hourHeight) {
    const double clamped = TimelineCanvasLayout::clampedHourHeight(hourHeight);
    if (clamped == state_.hourHeight) return;
    // The preferences announce the change; reading it back updates the state.
    preferences_.set(kHourHeightKey, clamped);
}

void TimelineScreenModel::setGrouping(TimelineGrouping grouping) {
    if (grouping == state_.grouping) return;
    preferences_.set(kGroupingKey, toString(grouping));
}

void TimelineScreenModel::update() {
    State& s = state_;
    s.showsCalendar = s.showCalendar && calendarService_ && calendarService_->isAuthorized();
    s.selectedSegments.clear();
    s.totalSeconds = 0;
    for (const auto& segment : s.data.segments) {
        s.totalSeconds += segment.duration();
        if (s.selectedSegmentIDs.contains(segment.id)) s.selectedSegments.push_back(segment);
    }
    std::vector<Project> choices;
    for (const auto& [id, project] : s.data.projects) {
        if (!project.archived) choices.push_back(project);
    }
    s.projectChoices = ProjectQueries::flattened(ProjectQueries::tree(choices, {}));
    emit changed();
}

}  // namespace kelto
