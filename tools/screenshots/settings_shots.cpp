// The settings window, every tab with and without a database, and its sheets.

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include <functional>

#include "calendar/calendar_service.h"
#include "mainwindow/export/export_sheet.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_application_catalogue.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_login_item.h"
#include "platform/no_updater.h"
#include "settings/delete_range_sheet.h"
#include "settings/delete_range_task.h"
#include "settings/ignore_pane.h"
#include "settings/settings_window.h"
#include "settings/work_hours_pane.h"
#include "shell/kit/scroll_into_view.h"
#include "shell/permissions_manager.h"
#include "shell/update_manager.h"
#include "shell/window_frame.h"
#include "shell/window_placement.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// What the panes read: the accessibility bus still off, calendar files of two accounts (one
// title with markup, one right-to-left), the login item switched on. One set for the run.
struct Services {
    explicit Services(AppDatabase& database)
        : permissions(std::make_shared<AutomationAccess>(
                          std::make_shared<platform::FakeAutomationScripts>()),
                      {untrusted(), nullptr, [](const std::string&) { return false; }}),
          updates(false, std::make_shared<platform::NoUpdater>(), nullptr),
          calendar(database, calendarFiles()) {
        loginItem->setStatus(platform::LoginItem::Status::enabled);
    }

    static std::shared_ptr<platform::Accessibility> untrusted() {
        auto accessibility = std::make_shared<platform::FakeAccessibility>();
        accessibility->setTrusted(false);
        return accessibility;
    }
    static std::shared_ptr<platform::EventStore> calendarFiles() {
        auto store = std::make_shared<platform::FakeEventStore>();
        store->setAuthorization(platform::CalendarAuthorization::granted);
        store->setCalendars(
            {{"work", "Team & <b>Projects</b>", "Work", Rgb{0.2, 0.5, 0.9}, false},
             {"home", "Family", "home", Rgb{0.9, 0.4, 0.2}, false},
             {"rtl", "\u05dc\u05d5\u05d7 \u05e9\u05e0\u05d4", "home", std::nullopt, false},
             {"local", "Personal", std::nullopt, Rgb{0.3, 0.7, 0.3}, false}});
        return store;
    }

    PermissionsManager permissions;
    UpdateManager updates;
    CalendarService calendar;
    std::shared_ptr<platform::FakeLoginItem> loginItem =
        std::make_shared<platform::FakeLoginItem>();
};

Services& services(Context& c) {
    static Services* shared = new Services(c.database);
    return *shared;
}

SettingsServices settingsServices(Context& c, bool withDatabase) {
    auto& s = services(c);
    return {
        .permissions = s.permissions,
        .updates = s.updates,
        .preferences = c.preferences,
        .loginItem = s.loginItem,
        .database = withDatabase ? &c.database : nullptr,
        .calendar = withDatabase ? &s.calendar : nullptr,
        .workspace = &c.workspace,
        .runMaintenance = [] {},
        .relaunch = [] {},
        .calendarFolders = {"~/.local/share/Kelto/calendars", "~/.local/share/evolution/calendar"},
        // As if the program had started with what is stored now.
        .trackingInForce = TrackingValues::current(c.defaults),
        .environment = c.environment()};
}

Shot tab(Context& c, int index, bool withDatabase) {
    // A tracking preference changed since the start: the restart is offered.
    c.preferences.set("tracking.samplingInterval", 5.0);
    AppDatabase* database = withDatabase ? &c.database : nullptr;
    SettingsWindow::Panes panes{
        .workHours = [database, &c](QWidget* parent) -> QWidget* {
            return new WorkHoursPane(
                database, [] {}, c.environment(), parent);
        },
        .ignore = [database, &c](QWidget* parent) -> QWidget* {
            return new IgnorePane(
                {database, [] {}, &c.workspace,
                 std::make_shared<platform::FakeApplicationCatalogue>(), "kelto", c.environment()},
                parent);
        },
        .openExport = {}};
    if (database) {
        panes.openExport = [database, &c](QWidget* parent) {
            return ExportSheet::factory(c.preferences)({*database, {Period::day, c.now}, true},
                                                       parent);
        };
    }
    auto window =
        std::make_unique<SettingsWindow>(settingsServices(c, withDatabase), std::move(panes));
    window->tabs()->setCurrentIndex(index);
    c.preferences.set("tracking.samplingInterval", 10.0);
    // As the program opens it: its own size, fitted with a title bar onto the screen.
    const QMargins titleBar(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    const QSize size =
        WindowFrame::placed(std::nullopt, WindowFrame::availableScreens(), window->size(), {},
                            titleBar)
            .size();
    return Shot{std::move(window), size, {}};
}

const char* const kTabs[] = {"general", "work-hours", "ignore", "calendar", "privacy"};

struct TabShots {
    TabShots() {
        for (int i = 0; i < 5; ++i) {
            const std::string name = kTabs[i];
            registrars.emplace_back("settings-" + std::to_string(i + 1) + "-" + name,
                                    [i](Context& c) { return tab(c, i, true); });
            registrars.emplace_back(
                "settings-" + std::to_string(i + 1) + "-" + name + "-no-database",
                [i](Context& c) { return tab(c, i, false); });
        }
    }
    std::vector<Registrar> registrars;
};
const TabShots tabShots;

// "Show in File Manager" on a desktop where nothing shows folders: the folder is named.
const Registrar noFileManager("settings-5-privacy-no-file-manager", [](Context& c) {
    c.workspace.folderViewer = false;
    Shot shot = tab(c, 4, true);
    QWidget* window = shot.widget.get();
    shot.ready = [window, clicked = false]() mutable {
        if (!clicked) {
            if (auto* reveal = window->findChild<QPushButton*>("revealDatabase")) reveal->click();
            clicked = true;
        }
        auto* line = window->findChild<QLabel*>("unopenedFolder");
        return line && line->isVisibleTo(window);
    };
    return shot;
});

// The Privacy pane scrolled to its last controls, as Tab leaves it; `scrolled` runs once there.
Shot privacyScrolledToEnd(Context& c, std::function<void()> scrolled = [] {}) {
    Shot shot = tab(c, 4, true);
    QWidget* window = shot.widget.get();
    shot.ready = [window, scrolled = std::move(scrolled), done = false]() mutable {
        if (done) return true;
        auto* last = window->findChild<QWidget*>("deleteAll");
        if (!last || !last->isVisibleTo(window)) return false;
        kit::scrollIntoView(last);
        scrolled();
        done = true;
        return false;
    };
    return shot;
}

const Registrar privacyEnd("settings-5-privacy-end",
                           [](Context& c) { return privacyScrolledToEnd(c); });

// The erasure the user asked for before the program quit, finished by this start: its line
// at the pane's end.
const Registrar finishedAtStart("settings-5-privacy-erasure-finished-at-start", [](Context& c) {
    Erasures::instance().finishAtStart(12345);
    // The pane has read it; later shots start without it.
    return privacyScrolledToEnd(c, [] { Erasures::instance().finishAtStart(std::nullopt); });
});

const Registrar deleteRange("settings-sheet-delete-range", [](Context& c) {
    auto sheet = std::make_unique<DeleteRangeSheet>(c.database, nullptr, c.environment());
    return Shot{std::move(sheet), {}, {}};
});

// "Export Everything…" opens the export sheet on all time.
const Registrar exportEverything("settings-sheet-export-everything", [](Context& c) {
    std::unique_ptr<QWidget> sheet(
        ExportSheet::factory(c.preferences)({c.database, {Period::day, c.now}, true}, nullptr));
    return Shot{std::move(sheet), {}, {}};
});

}  // namespace
}  // namespace kelto::shots
