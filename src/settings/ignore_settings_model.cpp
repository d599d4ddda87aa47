/*
 * Holds the Ignore pane's state and is its only path to storage. While the pane is shown, a
 * database observation reads the rules, schedules and windows, and deliver turns them into rows.
 * Every edit goes through write: success clears the error and restarts a dropped observation, and
 * failure shows the error. A coalesced reload lists the running apps on the thread pool for the
 * Add menu and remembers their names for the rule texts. Each change builds a full copy of the
 * state and hands it to update.
 */
#include "settings/ignore_settings_model.h"

#include <QCoreApplication>

#include "core/log.h"
#include "core/text.h"
#include "core/uuid_v7.h"
#include "schedules/schedule_store.h"
#include "settings/application_order.h"
#include "settings/schedule_summary.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"
#include "storage/app_database.h"

namespace kelto {

namespace {

// How much of an outside name a menu entry shows: a menu as wide as the screen helps nobody.
constexpr qsizetype kNameLimit = 60;

// Entries without an app id are dropped. The name falls back to the id, and only the title is
// capped at kNameLimit and isolated.
std::vector<IgnoreSettingsModel::RunningAppRow> runningAppRows(
    const std::vector<platform::RunningApplication>& running) {
    std::vector<IgnoreSettingsModel::RunningAppRow> rows;
    for (const auto& app : running) {
        if (!app.bundleIdentifier) continue;
        const std::string name = app.localizedName.value_or(*app.bundleIdentifier);
        rows.push_back({*app.bundleIdentifier, kit::isolated(name, kNameLimit), name});
    }
    return rows;
}

}  // namespace

bool isBlankScheduleName(const std::optional<std::string>& name) {
    return !name || text::trimmingWhitespace(*name).empty();
}

IgnoreSettingsModel::IgnoreSettingsModel(Inputs inputs, QObject* parent)
    : QObject(parent),
      inputs_(std::move(inputs)),
      writes_(inputs_.database, inputs_.refresh, inputs_.environment,
              [this](const std::string& error) {
                  // A failed write clears the pending app ids, so the same app can be added again.
                  addingApps_.clear();
                  State next = state_;
                  next.errorMessage = kit::qtext(error);
                  update(std::move(next));
              }),
      runningApps_(
          this,
          [this] {
              // The workspace lives on this thread; its list is read on the pool, as it may
              // wait for the window system.
              return [workspace = inputs_.workspace, own = inputs_.ownAppID,
                      locale = inputs_.environment.calendar().locale()] {
                  // Runs on the pool using only the copies captured above, not the model.
                  return runningAppRows(
                      ApplicationOrder::runningApps(workspace->runningApplications(), own,
                                                    QCoreApplication::applicationPid(), locale));
              };
          },
          [this](std::vector<RunningAppRow> rows) {
              // Names are only added or replaced here, never removed. The rule rows are rebuilt
              // because an app known by its window class may now have a name.
              for (const auto& row : rows) runningNames_[row.appID] = row.name;
              State next = state_;
              next.rules = ruleRows(next.data.rules);
              next.runningApps = std::move(rows);
              next.runningAppsNote =
                  next.runningApps.empty() ? kit::L("No Running Apps") : QString();
              update(std::move(next));
          },
          [this](const std::string& error) {
              log("ui")->error("Could not list the running applications: {}", error);
              // A failed listing only replaces a note; entries already listed stay as they were.
              if (!state_.runningAppsNote.isEmpty()) {
                  State next = state_;
                  next.runningAppsNote = kit::L("No Running Apps");
                  update(std::move(next));
              }
          },
          &inputs_.environment.threadPool()) {
    // Until the first list comes, the submenu says it is being made rather than that none runs.
    state_.runningAppsNote =
        inputs_.workspace ? kit::L("Listing Running Apps…") : kit::L("No Running Apps");
}

IgnoreSettingsModel::~IgnoreSettingsModel() = default;

void IgnoreSettingsModel::appear() {
    shown_ = true;
    if (!observation_) observe();
    // Ready when the Add menu first opens; asked again each time it does.
    loadRunningApps();
}

void IgnoreSettingsModel::disappear() {
    shown_ = false;
    // Dropping the observation leaves observe to start a fresh one on the next appear.
    observation_.reset();
}

void IgnoreSettingsModel::observe() {
    // Without a database nothing is observed. While the pane is hidden, a successful write does
    // not start an observation either.
    if (!inputs_.database || !shown_) return;
    observation_ = std::make_unique<db::Observation>(inputs_.database->observe(
        [](db::Connection& c) {
            IgnoreData data;
            for (auto& [schedule, windows] : ScheduleStore::ignoreSchedules(c)) {
                // schedule.id is read before the schedule is moved, which is why the windows go in
                // first.
                data.windows[schedule.id] = std::move(windows);
                data.schedules.push_back(std::move(schedule));
            }
            data.rules = ScheduleStore::ignoreRules(c);
            return data;
        },
        kit::guiExecutor(this), [this](const IgnoreData& data) { deliver(data); },
        [this](const std::string& error) {
            log("database")->error("Could not observe the ignore rules: {}", error);
            // Started again by the next successful write or when the pane is shown.
            observation_.reset();
            State next = state_;
            next.errorMessage = kit::qtext(error);
            update(std::move(next));
        }));
}

void IgnoreSettingsModel::deliver(IgnoreData data) {
    for (const IgnoreRule& rule : data.rules) {
        // An app id now in the stored rules is no longer pending; from here on, the existing rule
        // itself guards addApp.
        if (rule.kind == IgnoreKind::app) addingApps_.erase(rule.value);
    }
    State next = state_;
    next.rules = ruleRows(data.rules);
    next.schedules.clear();
    const Calendar calendar = inputs_.environment.calendar();
    for (const Schedule& schedule : data.schedules) {
        // A schedule with no windows in the data gets the summary of an empty list.
        auto windows = data.windows.find(schedule.id);
        next.schedules.push_back(ScheduleRow{
            schedule, schedule.name ? kit::qtext(*schedule.name) : kit::L("Untitled"),
            ScheduleSummary::describe(windows == data.windows.end() ? std::vector<Window>{}
                                                                    : windows->second,
                                      calendar)});
    }
    next.data = std::move(data);
    update(std::move(next));
}

std::vector<IgnoreSettingsModel::RuleRow> IgnoreSettingsModel::ruleRows(
    const std::vector<IgnoreRule>& rules) const {
    std::vector<RuleRow> out;
    for (const IgnoreRule& rule : rules) {
        // The catalogue may be null; ignoreRuleText then relies on runningNames_ and the bare id.
        out.push_back(RuleRow{rule, ignoreRuleText(rule, inputs_.catalogue.get(), runningNames_)});
    }
    return out;
}

void IgnoreSettingsModel::loadRunningApps() {
    // Without a workspace nothing is requested, and the note set in the constructor stays.
    if (inputs_.workspace) runningApps_.request();
}

void IgnoreSettingsModel::addRunningApp(std::size_t row) {
    // row indexes the last listed runningApps. An index past its end, from a list that shrank
    // while the menu was open, does nothing.
    if (row < state_.runningApps.size()) addApp(state_.runningApps[row].appID);
}

void IgnoreSettingsModel::write(StoreWrites::Action action) {
    writes_.perform(std::move(action), [this] {
        State next = state_;
        next.errorMessage.clear();
        update(std::move(next));
        // Restarts an observation that an error dropped, provided the pane is still shown.
        if (!observation_) observe();
    });
}

void IgnoreSettingsModel::addRule(IgnoreKind kind, std::string value) {
    const Date now = inputs_.environment.now();
    IgnoreRule rule;
    // The id is made from the same time as createdAt, and every new rule starts enabled.
    rule.id = KeltoID::make(now);
    rule.kind = kind;
    rule.value = std::move(value);
    rule.enabled = true;
    rule.createdAt = now;
    write([rule](ScheduleStore& store) { store.saveIgnoreRule(rule); });
}

void IgnoreSettingsModel::addApp(const std::optional<std::string>& appID) {
    // Four guards: no id, an empty id, an add still pending, or an existing app rule with that id.
    if (!appID || appID->empty() || addingApps_.contains(*appID)) return;
    for (const IgnoreRule& rule : state_.data.rules) {
        if (rule.kind == IgnoreKind::app && rule.value == *appID) return;
    }
    // The id is held as pending only with a database, since only a delivered list or a failed
    // write clears it again.
    if (writes_.hasDatabase()) addingApps_.insert(*appID);
    addRule(IgnoreKind::app, *appID);
}

void IgnoreSettingsModel::addWebsite(const std::string& domain) { addRule(IgnoreKind::domain, domain); }

void IgnoreSettingsModel::addFolder(const std::string& path) { addRule(IgnoreKind::path, path); }

void IgnoreSettingsModel::changeRule(const IgnoreRule& rule) {
    write([rule](ScheduleStore& store) { store.saveIgnoreRule(rule); });
}

void IgnoreSettingsModel::deleteRule(const IgnoreRule& rule) {
    write([rule](ScheduleStore& store) { store.deleteIgnoreRule(rule); });
}

ScheduleDraft IgnoreSettingsModel::newScheduleDraft() const {
    const Date now = inputs_.environment.now();
    ScheduleDraft draft;
    draft.schedule.id = KeltoID::make(now);
    draft.schedule.name = kit::utf8(kit::L("Evenings"));
    draft.schedule.kind = ScheduleKind::ignore;
    draft.schedule.createdAt = now;
    // One window for each weekday number from 2 to 6, five in all, each with the same other two
    // fields.
    for (std::int64_t weekday = 2; weekday <= 6; ++weekday) {
        draft.windows.push_back(Window{weekday, 1080, 0});
    }
    return draft;
}

ScheduleDraft IgnoreSettingsModel::draftFor(const Schedule& schedule) const {
    auto windows = state_.data.windows.find(schedule.id);
    // Windows come from the last delivered data; a schedule not in it gets none.
    return ScheduleDraft{schedule, windows == state_.data.windows.end()
                                       ? std::vector<Window>{}
                                       : windows->second};
}

void IgnoreSettingsModel::saveSchedule(const Schedule& schedule,
                                       const std::vector<Window>& windows) {
    write([schedule, windows](ScheduleStore& store) { store.saveSchedule(schedule, windows); });
}

void IgnoreSettingsModel::deleteSchedule(const Schedule& schedule) {
    write([schedule](ScheduleStore& store) { store.deleteSchedule(schedule); });
}

void IgnoreSettingsModel::update(State next) {
    // kit::publish receives the current and next state and a callback that emits changed.
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
