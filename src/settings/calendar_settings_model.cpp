/*
 * Keeps the Calendar pane's State. read() rebuilds it from the calendar service, when there is
 * one, and from two preferences, then hands it to kit::publish with changed() as the callback. The
 * constructor wires read() to the service's access and calendar signals and to both preference
 * changes. The preference setters therefore only write, and the resulting notification refreshes
 * the state. setEnabled instead publishes the error and the service's list itself.
 */
#include "settings/calendar_settings_model.h"

#include <algorithm>
#include <map>

#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/ui_preferences.h"

namespace kelto {

std::vector<CalendarSection> calendarSections(const std::vector<CalendarInfo>& calendars) {
    // std::string compares bytes, which in UTF-8 is code-point order.
    std::map<std::string, std::vector<CalendarInfo>> byAccount;
    // Calendars of one account keep their input order, and the map orders the titles, so titles
    // "b", "A" and "" give the sections "", "A", "b".
    for (const auto& calendar : calendars) byAccount[calendar.sourceTitle].push_back(calendar);
    std::vector<CalendarSection> sections;
    for (auto& [title, list] : byAccount) sections.push_back({title, std::move(list)});
    return sections;
}

CalendarSettingsModel::CalendarSettingsModel(SettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // The folders are set once here; read() copies state_, so they carry through every later read.
    state_.folders = services_.calendarFolders;
    if (auto* calendar = services_.calendar) {
        connect(calendar, &CalendarService::accessChanged, this, [this] { read(); });
        connect(calendar, &CalendarService::calendarsChanged, this, [this] { read(); });
    }
    services_.preferences.onChange(UIPreferences::showCalendarOnTimeline, this, [this] { read(); });
    services_.preferences.onChange(UIPreferences::countMeetings, this, [this] { read(); });
    read();
}

void CalendarSettingsModel::read() {
    // Starting from the current state keeps errorMessage and folders, which read() never sets.
    State next = state_;
    // Without a service, access and sections keep their previous values, which are the defaults at
    // first.
    next.available = services_.calendar != nullptr;
    if (auto* calendar = services_.calendar) {
        next.access = calendar->access();
        next.sections = calendarSections(calendar->calendars());
    }
    next.showOnTimeline = services_.preferences.value(UIPreferences::showCalendarOnTimeline);
    next.countMeetings = services_.preferences.value(UIPreferences::countMeetings);
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void CalendarSettingsModel::refreshAccess() {
    if (services_.calendar) services_.calendar->refreshAccess();
}

void CalendarSettingsModel::requestAccess() {
    if (services_.calendar) services_.calendar->requestAccess();
}

void CalendarSettingsModel::openSettings() {
    if (services_.calendar) services_.calendar->openSettings();
}

void CalendarSettingsModel::setEnabled(const std::string& calendarID, bool enabled) {
    if (!services_.calendar) return;
    State next = state_;
    // The returned value replaces the previous error, so a successful save can clear an old
    // message.
    next.errorMessage = services_.calendar->setEnabled(enabled, calendarID);
    // The rows show the service's list, which kept the old choice after a failure.
    next.sections = calendarSections(services_.calendar->calendars());
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void CalendarSettingsModel::setShowOnTimeline(bool on) {
    // The preference change calls read() through the constructor's onChange, which publishes the
    // new value.
    services_.preferences.set(UIPreferences::showCalendarOnTimeline, on);
}

void CalendarSettingsModel::setCountMeetings(bool on) {
    services_.preferences.set(UIPreferences::countMeetings, on);
}

}  // namespace kelto
