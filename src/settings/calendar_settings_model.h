#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "settings/settings_services.h"

namespace kelto {

// The calendars of one account; an empty title stands for calendars without one.
struct CalendarSection {
    std::string title;
    std::vector<CalendarInfo> calendars;
    bool operator==(const CalendarSection&) const = default;
};

// The calendars grouped by account, accounts in code-point order (capitals first), each
// keeping the service's order of its calendars.
std::vector<CalendarSection> calendarSections(const std::vector<CalendarInfo>& calendars);

// The Calendar pane: access, events on the timeline, the calendars to count and meeting
// counting. GUI thread.
class CalendarSettingsModel : public QObject {
    Q_OBJECT
public:
    struct State {
        // False without a calendar service.
        bool available = false;
        CalendarAccess access = CalendarAccess::notDetermined;
        std::vector<CalendarSection> sections;
        bool showOnTimeline = true;
        bool countMeetings = false;
        // The last choice that could not be saved.
        std::optional<std::string> errorMessage;
        std::vector<std::string> folders;

        bool operator==(const State&) const = default;
    };

    explicit CalendarSettingsModel(SettingsServices services, QObject* parent = nullptr);

    const State& state() const { return state_; }
    const SettingsServices& services() const { return services_; }

    // Reads the access again, as each showing of the pane does.
    void refreshAccess();
    void requestAccess();
    void openSettings();
    void setEnabled(const std::string& calendarID, bool enabled);
    void setShowOnTimeline(bool on);
    void setCountMeetings(bool on);

signals:
    void changed();

private:
    void read();

    SettingsServices services_;
    State state_;
};

}  // namespace kelto
