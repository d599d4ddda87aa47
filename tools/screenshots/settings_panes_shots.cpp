// The Work Hours and Ignore panes of the settings, filled and empty, and the Ignore pane's
// sheets. Each pane writes, so they draw from databases of their own, not the shared fixture.

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "platform/fake/fake_application_catalogue.h"
#include "platform/fake/fake_system_info.h"
#include "schedules/schedule_store.h"
#include "settings/app_chooser.h"
#include "settings/application_order.h"
#include "settings/ignore_pane.h"
#include "settings/schedule_editor_sheet.h"
#include "settings/website_sheet.h"
#include "settings/work_hours_pane.h"
#include "shot.h"

namespace kelto::shots {
namespace {

using Window = WeeklySchedule::Window;

// Built on the first call and shared by every shot that asks for an empty database. release()
// takes it out of its unique_ptr, so nothing here ever destroys it.
AppDatabase& emptyDatabase() {
    static AppDatabase* database =
        AppDatabase::inMemory("Studio", platform::FakeSystemInfo("Studio", "Model1,1")).release();
    return *database;
}

// Returns a new catalogue on each call. One name holds an ampersand and markup, so the shots show
// how such text is drawn.
std::shared_ptr<const platform::ApplicationCatalogue> catalogue() {
    auto apps = std::make_shared<platform::FakeApplicationCatalogue>();
    apps->installed = {{"org.keepassxc.KeePassXC", "KeePassXC"},
                       {"com.slack.Slack", "Slack"},
                       {"org.gnome.Nautilus", "Files"},
                       {"firefox-esr", "Firefox ESR"},
                       {"org.gnome.Calculator", "Calculator"},
                       {"code", "Visual Studio Code"},
                       {"org.telegram.desktop", "Telegram Desktop"},
                       {"thunderbird", "Thunderbird & <b>Mail</b>"}};
    return apps;
}

// Rules and schedules as a user who has used the pane for a while has them.
AppDatabase& filledDatabase() {
    // The lambda is called once to seed the store, so later calls return the same filled database.
    // Because the panes write, this instance is never the context's shared database.
    static AppDatabase* database = [] {
        auto* db = AppDatabase::inMemory("Studio", platform::FakeSystemInfo("Studio", "Model1,1"))
                       .release();
        ScheduleStore store(*db);
        store.setWorkHoursEnabled(true);
        // Each window is {weekday, start, end}. Weekday 6 holds two windows, so one day shows a
        // split. The entry {7, 1320, 120} has an end below its start.
        store.saveWorkHours({{2, 540, 1020}, {3, 540, 1020}, {4, 540, 1020}, {5, 540, 1020},
                             {6, 540, 720}, {6, 780, 960}, {7, 1320, 120}});
        // Shared by the rules and the first schedule. The second schedule gets its own creation
        // time.
        const Date created = dateFromSecondsSince1970(1764000000);
        Schedule evenings{"0190a1b2-0000-7000-8000-000000000001", "Evenings",
                          ScheduleKind::ignore, std::nullopt, "", created, "", false};
        store.saveSchedule(evenings, {{2, 1080, 0}, {3, 1080, 0}, {4, 1080, 0}, {5, 1080, 0},
                                      {6, 1080, 0}});
        Schedule weekend{"0190a1b2-0000-7000-8000-000000000002", "Weekend & <b>focus</b>",
                         ScheduleKind::ignore, std::nullopt, "",
                         dateFromSecondsSince1970(1764100000), "", false};
        store.saveSchedule(weekend, {{7, 0, 0}, {1, 0, 0}});
        // Fills every IgnoreRule field except id, kind, value, schedule and enabled with the same
        // fixed values.
        const auto rule = [&](std::string id, IgnoreKind kind, std::string value,
                              std::optional<std::string> schedule, bool enabled) {
            store.saveIgnoreRule(IgnoreRule{std::move(id), kind, std::move(value),
                                            std::move(schedule), std::nullopt, enabled, "",
                                            created, "", false});
        };
        // Covers all three rule kinds. Two rules are tied to the schedules above, and r3 is
        // disabled, so the pane draws a switched-off row.
        rule("r1", IgnoreKind::app, "org.keepassxc.KeePassXC", std::nullopt, true);
        rule("r2", IgnoreKind::app, "com.slack.Slack", evenings.id, true);
        rule("r3", IgnoreKind::app, "com.example.RetiredTool", std::nullopt, false);
        rule("r4", IgnoreKind::domain, "bank.example.com", std::nullopt, true);
        rule("r5", IgnoreKind::domain, "news.ycombinator.com", weekend.id, true);
        rule("r6", IgnoreKind::path, "~/Private/Tax Returns 2025", std::nullopt, true);
        rule("r7", IgnoreKind::path, "/srv/backups", std::nullopt, true);
        return db;
    }();
    return *database;
}

// A schedule named with a thousand characters, chosen by most rules.
AppDatabase& longScheduleDatabase() {
    // Seeded once, like filledDatabase, and kept apart from it because its rule ids r1 to r3
    // repeat.
    static AppDatabase* database = [] {
        auto* db = AppDatabase::inMemory("Studio", platform::FakeSystemInfo("Studio", "Model1,1"))
                       .release();
        ScheduleStore store(*db);
        const Date created = dateFromSecondsSince1970(1764000000);
        std::string name = "Evenings after the client calls, except when ";
        while (name.size() < 1000) name += "the quarterly review runs late and ";
        name.resize(1000);
        Schedule longName{"0190a1b2-0000-7000-8000-000000000003", name, ScheduleKind::ignore,
                          std::nullopt, "", created, "", false};
        store.saveSchedule(longName, {{2, 1080, 0}, {3, 1080, 0}, {4, 1080, 0}});
        const auto rule = [&](std::string id, IgnoreKind kind, std::string value,
                              std::optional<std::string> schedule, bool enabled) {
            store.saveIgnoreRule(IgnoreRule{std::move(id), kind, std::move(value),
                                            std::move(schedule), std::nullopt, enabled, "",
                                            created, "", false});
        };
        // Two of the three rules name the long schedule. The third has no schedule and is
        // disabled.
        rule("r1", IgnoreKind::app, "com.slack.Slack", longName.id, true);
        rule("r2", IgnoreKind::domain, "bank.example.com", longName.id, true);
        rule("r3", IgnoreKind::path, "~/Private/Tax Returns 2025", std::nullopt, false);
        return db;
    }();
    return *database;
}

// The no-op callback ignores the pane's change notices. appear() starts the load, and the shot is
// ready once the model reports isLoaded.
Shot workHours(Context& c, AppDatabase& database) {
    auto pane = std::make_unique<WorkHoursPane>(&database, [] {}, c.environment());
    pane->setAutoFillBackground(true);
    pane->model().appear();
    // The shot starts without a widget so that the ready lambda can capture pane.get() first.
    // After the move on the later line, pane would be null.
    Shot shot{nullptr, {640, 640}, {}};
    shot.ready = [p = pane.get()] { return p->model().state().isLoaded; };
    shot.widget = std::move(pane);
    return shot;
}

// Overwrites c.workspace.running as a side effect, so callers that need another list must set it
// after this call. The list holds the program's own id "kelto", an app with no name, and the ids
// app10 and app2.
IgnoreSettingsModel::Inputs ignoreInputs(Context& c, AppDatabase& database) {
    c.workspace.running = {{11, "com.slack.Slack", "Slack"},
                           {12, "firefox-esr", "Firefox ESR"},
                           {13, "kelto", "Kelto"},
                           {14, "org.gnome.Terminal", std::nullopt},
                           {15, "app10", "Tool 10"},
                           {16, "app2", "Tool 2"}};
    return {&database, [] {}, &c.workspace, catalogue(), "kelto", c.environment()};
}

// The empty pane counts as ready at once. The filled pane waits until its model holds at least one
// rule, and it gets a taller picture (720 instead of 420).
Shot ignore(Context& c, AppDatabase& database, bool filled) {
    auto pane = std::make_unique<IgnorePane>(ignoreInputs(c, database));
    pane->setAutoFillBackground(true);
    pane->model().appear();
    Shot shot{nullptr, {640, filled ? 720 : 420}, {}};
    shot.ready = [p = pane.get(), filled] { return !filled || !p->model().state().rules.empty(); };
    shot.widget = std::move(pane);
    return shot;
}

// The Add menu's "Running App" submenu as the pane fills it, drawn in a window of its own (a
// popup is no part of the pane's picture).
class RunningAppsMenu : public QWidget {
public:
    // The pane is a hidden child. It exists only to fill its Add menu, which paintEvent then
    // draws.
    explicit RunningAppsMenu(IgnoreSettingsModel::Inputs inputs)
        : pane_(new IgnorePane(std::move(inputs), this)) {
        pane_->hide();
        // After the pane has filled the menu.
        connect(&pane_->model(), &IgnoreSettingsModel::changed, this, [this] {
            resize(sizeHint());
            update();
        });
        pane_->model().loadRunningApps();
    }
    IgnorePane& pane() { return *pane_; }
    QSize sizeHint() const override { return menu()->sizeHint(); }

protected:
    // The menu is never shown on screen, so it is resized to its own hint before being rendered
    // into this widget.
    void paintEvent(QPaintEvent*) override {
        QMenu* shown = menu();
        shown->resize(shown->sizeHint());
        shown->render(this);
    }

private:
    // Reads the submenu of the first action in the pane's Add menu, so the Add menu must have at
    // least one action that has a submenu.
    QMenu* menu() const { return pane_->addMenu()->actions().front()->menu(); }
    IgnorePane* pane_;
};

// ignoreInputs first writes its default running list, and the next line replaces it with the list
// given here. Swapping these two steps would lose that list.
Shot runningApps(Context& c, std::vector<platform::RunningApplication> running) {
    auto inputs = ignoreInputs(c, emptyDatabase());
    c.workspace.running = std::move(running);
    // The inputs are copied into the widget, whose constructor starts listing the running apps.
    auto menu = std::make_unique<RunningAppsMenu>(inputs);
    Shot shot{nullptr, {}, {}};
    // Ready once the note no longer shows the listing-in-progress text, whether the list came back
    // filled or empty.
    shot.ready = [m = menu.get()] {
        return m->pane().model().state().runningAppsNote !=
               QStringLiteral("Listing Running Apps\u2026");
    };
    shot.widget = std::move(menu);
    return shot;
}

// The filled shot shows work hours switched on with windows. The empty database shows the pane
// with nothing stored.
const Registrar workHoursFilled("settings-work-hours",
                                [](Context& c) { return workHours(c, filledDatabase()); });
const Registrar workHoursEmpty("settings-work-hours-off",
                               [](Context& c) { return workHours(c, emptyDatabase()); });
const Registrar ignoreFilled("settings-ignore",
                            [](Context& c) { return ignore(c, filledDatabase(), true); });
const Registrar ignoreEmpty("settings-ignore-empty",
                           [](Context& c) { return ignore(c, emptyDatabase(), false); });

// The entry "long" has a 200-character name and another has an ampersand, which test how the menu
// handles wide and escaped labels.
const Registrar runningAppsShown("settings-ignore-running-apps", [](Context& c) {
    return runningApps(c, {{11, "com.slack.Slack", "Slack"},
                           {12, "firefox-esr", "Firefox ESR"},
                           {13, "kelto", "Kelto"},
                           {14, "org.gnome.Terminal", std::nullopt},
                           {15, "app10", "Tool 10 & Co"},
                           {16, "app2", "Tool 2"},
                           {17, "long", std::string(200, 'w')}});
});
// No running apps at all, which gives the submenu's empty state.
const Registrar runningAppsNone("settings-ignore-running-apps-none",
                                [](Context& c) { return runningApps(c, {}); });

// Reuses the filled layout and its wait-for-rules readiness, this time with the 1000-character
// schedule name.
const Registrar ignoreLongSchedule("settings-ignore-long-schedule-name", [](Context& c) {
    return ignore(c, longScheduleDatabase(), true);
});

const Registrar websiteSheet("settings-ignore-website-sheet", [](Context&) {
    auto sheet = std::make_unique<WebsiteSheet>();
    // A full address with scheme, subdomain, path and query, so the sheet shows what it makes of
    // it.
    sheet->field()->setText(QStringLiteral("https://www.news.example.com/today?ref=home"));
    return Shot{std::move(sheet), {}, {}};
});

const Registrar websiteSheetInvalid("settings-ignore-website-sheet-invalid", [](Context&) {
    auto sheet = std::make_unique<WebsiteSheet>();
    // Contains a space, which gives the sheet text to show as invalid.
    sheet->field()->setText(QStringLiteral("exa mple.com"));
    return Shot{std::move(sheet), {}, {}};
});

const Registrar scheduleSheet("settings-ignore-schedule-sheet", [](Context& c) {
    ScheduleDraft draft;
    draft.schedule.name = "Evenings";
    // Weekday 6 holds two windows. The entry {7, 600, 600} has equal start and end.
    draft.windows = {{2, 1080, 0}, {3, 1080, 0}, {4, 1080, 0}, {5, 1080, 0}, {6, 1080, 0},
                     {6, 360, 480}, {7, 600, 600}};
    return Shot{std::make_unique<ScheduleEditorSheet>(draft, c.calendar), {560, 520}, {}};
});

// Stored ranges the editor could not have made: minutes past the day, a weekday past the week.
const Registrar scheduleSheetInvalid("settings-ignore-schedule-sheet-invalid", [](Context& c) {
    ScheduleDraft draft;
    draft.schedule.name = "Imported";
    // Each entry after the first breaks one range: an end of 2400 past the day, a start of -30,
    // and weekday 9.
    draft.windows = {{2, 540, 1020}, {3, 2000, 2400}, {4, -30, 600}, {9, 540, 1020}};
    return Shot{std::make_unique<ScheduleEditorSheet>(draft, c.calendar), {560, 520}, {}};
});

const Registrar appChooser("settings-ignore-app-chooser", [](Context& c) {
    // The apps are ordered as the calendar's locale sorts them.
    auto apps = ApplicationOrder::installedApps(catalogue()->applications(),
                                                c.calendar.locale());
    auto chooser = std::make_unique<AppChooser>(std::move(apps));
    // Selects the third row of that ordered list, so the chooser shows a selection.
    chooser->list()->setCurrentRow(2);
    return Shot{std::move(chooser), {420, 480}, {}};
});

}  // namespace
}  // namespace kelto::shots
