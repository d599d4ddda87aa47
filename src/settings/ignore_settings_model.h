#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ignore_rule.h"
#include "core/schedule.h"
#include "core/weekly_schedule.h"
#include "db/observation.h"
#include "platform/application_catalogue.h"
#include "platform/workspace.h"
#include "settings/ignore_rule_presentation.h"
#include "settings/store_writes.h"
#include "shell/kit/coalesced_reload.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;

// A schedule with its weekly windows, handed to the schedule sheet and back.
struct ScheduleDraft {
    Schedule schedule;
    std::vector<WeeklySchedule::Window> windows;
    bool operator==(const ScheduleDraft&) const = default;
};

// A schedule name that is empty or only spaces and tabs once trimmed (line breaks count as
// text); none is blank too.
bool isBlankScheduleName(const std::optional<std::string>& name);

// The Ignore pane: the ignore rules and ignore schedules of every device, observed while the
// pane is shown, and every change to them through the schedule store.
class IgnoreSettingsModel : public QObject {
    Q_OBJECT
public:
    using Window = WeeklySchedule::Window;

    struct IgnoreData {
        // By kind text, then value in byte order.
        std::vector<IgnoreRule> rules;
        // Oldest first.
        std::vector<Schedule> schedules;
        std::map<std::string, std::vector<Window>> windows;
        bool operator==(const IgnoreData&) const = default;
    };

    struct RuleRow {
        IgnoreRule rule;
        IgnoreRuleText text;
        bool operator==(const RuleRow&) const = default;
    };

    struct ScheduleRow {
        Schedule schedule;
        // The name, or "Untitled".
        QString title;
        QString summary;
        bool operator==(const ScheduleRow&) const = default;
    };

    // An entry of the "Running App" submenu.
    struct RunningAppRow {
        std::string appID;
        // Its name, else its app id, capped and isolated.
        QString title;
        // Its name, else its app id, as the desktop gives it.
        std::string name;
        bool operator==(const RunningAppRow&) const = default;
    };

    struct State {
        IgnoreData data;
        std::vector<RuleRow> rules;
        std::vector<ScheduleRow> schedules;
        // What "Running App" offers, as last listed.
        std::vector<RunningAppRow> runningApps;
        // The submenu's one disabled line where it has no entries: until the first list comes,
        // and when nothing else runs. Empty beside entries.
        QString runningAppsNote;
        QString errorMessage;
        bool operator==(const State&) const = default;
    };

    struct Inputs {
        // None: nothing is listed or stored, and no error shows.
        AppDatabase* database = nullptr;
        // Asks the tracking engine for a sample after each successful write.
        std::function<void()> refresh;
        // Lists the running applications; none offers no running app.
        platform::Workspace* workspace = nullptr;
        // Names installed applications; none shows every app as not installed.
        std::shared_ptr<const platform::ApplicationCatalogue> catalogue;
        // Our own app id, never offered.
        std::string ownAppID;
        kit::Environment environment;
    };

    explicit IgnoreSettingsModel(Inputs inputs, QObject* parent = nullptr);
    ~IgnoreSettingsModel() override;

    const State& state() const { return state_; }

    // The pane came on screen: the lists are observed until it leaves.
    void appear();
    void disappear();

    // Asks the workspace for its running applications (off the GUI thread, one read at a
    // time: the newest list always arrives).
    void loadRunningApps();
    // The app of that entry of `runningApps`; nothing for an entry that is gone.
    void addRunningApp(std::size_t row);

    // An app without a rule of its id yet; nothing for none or a known id.
    void addApp(const std::optional<std::string>& appID);
    void addWebsite(const std::string& domain);
    // A folder's path as the file system gives it (bytes, not necessarily UTF-8).
    void addFolder(const std::string& path);
    void changeRule(const IgnoreRule& rule);
    void deleteRule(const IgnoreRule& rule);

    ScheduleDraft newScheduleDraft() const;
    ScheduleDraft draftFor(const Schedule& schedule) const;
    void saveSchedule(const Schedule& schedule, const std::vector<Window>& windows);
    // Also switches off and unschedules the rules that used it.
    void deleteSchedule(const Schedule& schedule);

signals:
    void changed();

private:
    void observe();
    void deliver(IgnoreData data);
    // The rows of the stored rules, in their texts as now known.
    std::vector<RuleRow> ruleRows(const std::vector<IgnoreRule>& rules) const;
    void write(StoreWrites::Action action);
    void addRule(IgnoreKind kind, std::string value);
    void update(State next);

    Inputs inputs_;
    StoreWrites writes_;
    std::unique_ptr<db::Observation> observation_;
    bool shown_ = false;
    // App ids added but not yet seen in the lists, so a quick second add is no duplicate.
    std::set<std::string> addingApps_;
    kit::CoalescedReload<std::vector<RunningAppRow>> runningApps_;
    // The names of the apps seen running, by id: an app known by its window class alone keeps
    // its name in the rules' list after it quits.
    std::map<std::string, std::string> runningNames_;
    State state_;
};

}  // namespace kelto
