#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "platform/workspace.h"
#include "shell/automation_target.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class PermissionsManager;
class TrackingEngine;

namespace kit {
class Preferences;
}  // namespace kit

// The first-run setup: up to six pages in a fixed order (the automation page only where an
// installed app takes scripted commands), a work-hours preset stored on leaving its page, and
// "onboarding.completed" set only when the user finishes. GUI thread.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    enum class Step { welcome, accessibility, automation, workHours, calendar, done };
    enum class WorkHoursChoice { always, weekdays, everyDay };

    struct State {
        Step step = Step::welcome;
        WorkHoursChoice workHours = WorkHoursChoice::always;
        // None until the permissions' first reading.
        std::optional<bool> accessibilityTrusted;
        bool suggestsRelaunch = false;
        std::vector<AutomationTarget> automationTargets;
        // None without a calendar service.
        std::optional<CalendarAccess> calendarAccess;
        // Running browsers whose web pages are recorded only once they are started again.
        std::vector<std::string> browsersToRestart;
        // The folder where calendar files (.ics) go, as the calendar page names it.
        std::optional<std::string> calendarFolder;
        // That folder, once "Open Settings" found nothing on the desktop that shows folders.
        std::optional<std::string> unopenedFolder;

        // The pages in their order.
        std::vector<Step> steps() const;
        // The place of the page shown among them, from 0.
        int position() const;
        // 0 on the first page, 1 on the last.
        double progress() const { return position() / double(steps().size() - 1); }
        bool showsSkip() const { return step != Step::welcome && step != Step::done; }
        bool operator==(const State&) const = default;
    };

    // What the pages read and change; the database, engine and calendar are absent after a
    // failed start-up.
    struct Services {
        PermissionsManager& permissions;
        kit::Preferences& preferences;
        AppDatabase* database = nullptr;
        TrackingEngine* tracking = nullptr;
        CalendarService* calendar = nullptr;
        // The running browsers whose web pages are recorded only once they are started again;
        // blocking, run on the pool. None lists nothing.
        std::function<std::vector<std::string>()> browsersToRestart = {};
        // The work-hours preset is saved on its pool.
        kit::Environment environment = {};
        // Asked whether anything shows folders; none asks nothing.
        platform::Workspace* workspace = nullptr;
        std::optional<std::string> calendarFolder = {};
    };

    explicit OnboardingModel(Services services, QObject* parent = nullptr);
    ~OnboardingModel() override;

    const State& state() const { return state_; }
    // The work-hours option's title, its hours in the locale's short time as the work-hours
    // settings show them ("Weekdays, 9:00\u202FAM–5:00\u202FPM" in en_US).
    static QString choiceTitle(WorkHoursChoice choice, const Calendar& calendar);
    QString choiceTitle(WorkHoursChoice choice) const {
        return choiceTitle(choice, services_.environment.calendar());
    }

    // "Continue", "Skip" and "Start Tracking": the next page, or the end.
    void advance();
    void setWorkHours(WorkHoursChoice choice);
    // Switches the accessibility bus on and opens the desktop's accessibility settings.
    void requestAccessibility();
    void requestCalendarAccess();
    void openCalendarSettings();

signals:
    void changed();
    // The user finished the setup; the window closes.
    void finished();

private:
    void saveWorkHours();
    void read();
    void lookForBrowsersToRestart();

    Services services_;
    State state_;
};

}  // namespace kelto
