#include "app/kelto_app.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/finishing_erasure_window.h"
#include "app/tray.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/quit_token.h"
#include "db/lock_waits.h"
#include "mainwindow/export/export_sheet.h"
#include "mainwindow/main_window_scene.h"
#include "menubar/menu_bar_title.h"
#include "menubar/menu_bar_view.h"
#include "menubar/program_actions.h"
#include "menubar/tracking_status_presentation.h"
#include "settings/delete_range_task.h"
#include "settings/ignore_pane.h"
#include "settings/settings_window.h"
#include "settings/work_hours_pane.h"
#include "shell/app_relauncher.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/preferences.h"
#include "shell/kit/run_in_background.h"
#include "shell/onboarding/onboarding_view.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"
#include "storage/maintenance_scheduler.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

using kit::L;

// Lists the running browsers that give their web pages only once they are started again; none
// after a failed start-up.
std::function<std::vector<std::string>()> browsersToRestart(const AppState& state) {
    if (!state.tracking()) return {};
    return [&workspace = state.workspace(), providers = state.tracking()->providers()] {
        return providers.browsersToRestartForPages(workspace.runningApplications());
    };
}

// Ends this copy and starts a new one.
// The first calendar folder is the program's own, where the user puts .ics files.
std::optional<std::string> programCalendars(const AppState& state) {
    const auto& folders = state.calendarFolders();
    if (folders.empty()) return std::nullopt;
    return folders.front();
}

void relaunchProgram() {
    AppRelauncher::relaunch([] { QCoreApplication::quit(); });
}

// Tells the activation policy when a counted window shows and hides.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QWidget* window, ActivationPolicy& policy) : QObject(window), policy_(policy) {
        if (window->isVisible()) appear();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown_) appear();
        if (event->type() == QEvent::Hide && shown_) {
            shown_ = false;
            policy_.windowDidDisappear();
        }
        return false;
    }
    ~ShowWatcher() override {
        if (shown_) policy_.windowDidDisappear();
    }

private:
    void appear() {
        shown_ = true;
        policy_.windowDidAppear();
    }

    ActivationPolicy& policy_;
    bool shown_ = false;
};

}  // namespace

KeltoApp::KeltoApp(const AppState::Platform& platform, platform::UserDefaults& defaults,
                   QObject* parent)
    : QObject(parent),
      preferences_(defaults),
      trackingAtStart_(TrackingValues::current(platform.defaults)),
      state_(platform) {
    registerWindows();
    connect(&Erasures::instance(), &Erasures::changed, this, &KeltoApp::holdWhileErasing);
    finishErasures();
    waitForTheDatabase(platform.systemInfo);
    connect(&router_, &WindowRouter::opened, this, &KeltoApp::watchWindow);
}

KeltoApp::~KeltoApp() {
    closeWindows();
    // An erasure (the one the start went on with, or one asked in Settings, maybe waiting for
    // another program's lock) reads and writes the database, which goes with the state: it
    // ends after its current step.
    if (resuming_ || Erasures::instance().running() > 0) {
        if (AppDatabase* database = state_.database()) database->requestStop();
        kit::backgroundPool().waitForDone();
    }
}

void KeltoApp::finishErasures() {
    auto* database = state_.database();
    if (!database) return;
    resuming_ = true;
    holdWhileErasing();
    // Nearly every start finds nothing to finish within a moment; one that does says so in the
    // main window's place instead of showing nothing while it goes on.
    QTimer::singleShot(kStandInDelay, this, [this] {
        if (resuming_) {
            router_.setStandIn(WindowRouter::main, [this] {
                return new FinishingErasureWindow(
                    *state_.database(), FinishingErasureWindow::Erasure::leftByAnEarlierRun);
            });
        }
    });
    finishUnfinishedErasures(*state_.database(), kit::backgroundPool(),
                             {this, [this](const ErasureOutcome&) {
                                  resuming_ = false;
                                  holdWhileErasing();
                              }});
}

void KeltoApp::holdWhileErasing() {
    if (closing_) return;
    const bool erasing = resuming_ || Erasures::instance().running() > 0;
    if (erasing == holding_) return;
    holding_ = erasing;
    if (popover_) popover_->model().holdActivity(erasing);
    if (!erasing) {
        router_.release(WindowRouter::main);
        // Today's total may have counted what it erased.
        if (auto* title = state_.menuBarTitle()) title->refresh();
        return;
    }
    // An open main window closes, and its stand-in says at once why; it opens again at the end.
    router_.hold(WindowRouter::main);
    if (!resuming_) {
        router_.setStandIn(WindowRouter::main, [this] {
            return new FinishingErasureWindow(*state_.database(),
                                              FinishingErasureWindow::Erasure::askedNow);
        });
    }
}

void KeltoApp::waitForTheDatabase(const platform::SystemInfo& system) {
    if (!state_.databaseLocked()) return;
    auto* retry = new QTimer(this);
    retry->setInterval(kDatabaseRetry);
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, [this, retry, system = &system] {
        kit::runInBackground(
            this, kit::backgroundPool(),
            [system]() -> std::optional<std::string> {
                // Never held up by the lock: quitting waits for this pool.
                const db::NoLockWaitsOnThisThread withoutWaiting;
                try {
                    AppDatabase::openOnDisk(*system);
                } catch (const std::exception& e) {
                    return db::isLockedElsewhere(e) ? std::string() : std::string(e.what());
                } catch (...) {
                    return currentErrorText();
                }
                return std::nullopt;
            },
            [this, retry](const std::optional<std::string>& failure) {
                if (failure) {
                    // Whatever else stops it now (a full disk, a folder being restored) may
                    // pass too: it goes on trying, and says so once for each new reason.
                    if (!failure->empty() && *failure != lastOpenFailure_) {
                        log("app")->error("Could not open the database: {}; trying again",
                                          *failure);
                    }
                    lastOpenFailure_ = *failure;
                    return retry->start();
                }
                // Every service is made over the open database at the start: the program
                // starts again, as the same process, now that the database opens.
                log("app")->info("The database opens now that its lock has gone; Kelto starts "
                                 "again");
                if (closing_) return;
                startsAgain_ = true;
                QCoreApplication::quit();
            },
            {.message = "Could not open the database", .category = "app", .handler = {}});
    });
    retry->start();
}

void KeltoApp::closeWindows() {
    closing_ = true;
    // The windows, and a stand-in still up in one's place, read the state and report to the
    // policy: they go before both.
    for (const QString& id : {WindowRouter::main, WindowRouter::settings, WindowRouter::onboarding}) {
        delete router_.standIn(id);
        delete router_.window(id);
    }
    tray_.reset();
}

void KeltoApp::registerWindows() {
    registerMainWindow(router_, state_, preferences_);
    router_.registerWindow(WindowRouter::settings, [this] {
        auto* window = new SettingsWindow(settingsServices(), settingsPanes());
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    router_.registerWindow(WindowRouter::onboarding, [this] {
        auto* view = new OnboardingView({.permissions = state_.permissions(),
                                         .preferences = preferences_,
                                         .database = state_.database(),
                                         .tracking = state_.tracking(),
                                         .calendar = state_.calendar(),
                                         .browsersToRestart = browsersToRestart(state_),
                                         .workspace = &state_.workspace(),
                                         .calendarFolder = programCalendars(state_)},
                                        relaunchProgram);
        view->setAttribute(Qt::WA_DeleteOnClose);
        return view;
    });
}

SettingsServices KeltoApp::settingsServices() {
    std::function<void()> runMaintenance;
    if (auto* maintenance = state_.maintenance()) {
        // The pass reports nothing; its future is not waited for.
        runMaintenance = [maintenance] { (void)maintenance->runNow(); };
    }
    return {.permissions = state_.permissions(),
            .updates = state_.updates(),
            .preferences = preferences_,
            .loginItem = state_.loginItem(),
            .database = state_.database(),
            .tracking = state_.tracking(),
            .calendar = state_.calendar(),
            .workspace = &state_.workspace(),
            .runMaintenance = std::move(runMaintenance),
            .relaunch = relaunchProgram,
            .calendarFolders = state_.calendarFolders(),
            .trackingInForce = trackingAtStart_};
}

SettingsWindow::Panes KeltoApp::settingsPanes() {
    auto refresh = [tracking = state_.tracking()] {
        if (tracking) tracking->refresh();
    };
    SettingsWindow::Panes panes{.workHours = [this, refresh](QWidget* parent) -> QWidget* {
                                    return new WorkHoursPane(state_.database(), refresh, {},
                                                             parent);
                                },
                                .ignore = [this, refresh](QWidget* parent) -> QWidget* {
                                    return new IgnorePane({.database = state_.database(),
                                                           .refresh = refresh,
                                                           .workspace = &state_.workspace(),
                                                           .catalogue = state_.applications(),
                                                           .ownAppID = AppState::kOwnAppID,
                                                           .environment = {}},
                                                          parent);
                                },
                                .openExport = {}};
    if (state_.database()) {
        panes.openExport = [this, factory = ExportSheet::factory(preferences_)](QWidget* parent) {
            return factory({.database = *state_.database(),
                            .selection = {.period = Period::day, .anchor = currentDate()},
                            .startsWithAllTime = true},
                           parent);
        };
    }
    return panes;
}

void KeltoApp::start() {
    actions_ = std::make_unique<ProgramActions>(ProgramActions::Services{
        .router = router_,
        .preferences = preferences_,
        .updates = &state_.updates(),
        .tracking = state_.tracking(),
        .quit = [this] { quit(); }});
    tray_ = std::make_unique<Tray>(
        state_, *actions_,
        Tray::Actions{.makePopover = [this] {
            popover_ = new MenuBarView(state_, router_, preferences_, *actions_);
            popover_->model().holdActivity(holding_);
            return popover_.data();
        }});
    // The icon docks by itself when a tray host appears later.
    tray_->show();
    const bool withoutTray = !QSystemTrayIcon::isSystemTrayAvailable();
    QWidget* setup = nullptr;
    if (!preferences_.value(UIPreferences::onboardingCompleted) &&
        !AppState::isRunningTests()) {
        setup = router_.open(WindowRouter::onboarding);
    }
    if (!withoutTray) return;
    // The program's window stands in for the icon, but never over the setup: it comes once the
    // setup is closed.
    if (!setup) return showMainWindow();
    connect(setup, &QObject::destroyed, this, [this] {
        if (!closing_) showMainWindow();
    });
}

void KeltoApp::showMainWindow() { router_.open(WindowRouter::main); }

void KeltoApp::watchWindow(const QString& id, QWidget* window) {
    if (window->property("keltoWatched").toBool()) return;
    window->setProperty("keltoWatched", true);
    window->installEventFilter(new ShowWatcher(window, policy_));
    if (id == WindowRouter::main && !QSystemTrayIcon::isSystemTrayAvailable()) {
        addProgramMenu(window);
    }
}

void KeltoApp::addProgramMenu(QWidget* mainWindow) {
    auto* frame = qobject_cast<QMainWindow*>(mainWindow);
    if (!frame) return;
    auto* menu = frame->menuBar()->addMenu(L("Kelto"));
    auto* status = menu->addAction(QString());
    status->setEnabled(false);
    menu->addSeparator();
    actions_->addPauseChoices(*menu);
    menu->addSeparator();
    menu->addAction(actions_->settings());
    menu->addAction(actions_->quit());
    connect(menu, &QMenu::aboutToShow, this, [this, status] {
        QString text;
        if (state_.startupError()) {
            text = L("Can't open the database: %@", *state_.startupError());
        } else if (auto* tracking = state_.tracking()) {
            text = presentation(tracking->status(), currentDate(), Calendar::current()).message;
        }
        status->setText(kit::mnemonicSafe(text));
        status->setVisible(!text.isEmpty());
    });
}

void KeltoApp::quit() { QCoreApplication::quit(); }

bool KeltoApp::finishQuitting(std::chrono::milliseconds limit) {
    // The models queue their last writes as their windows go: those run before the wait ends,
    // and nothing is queued after it.
    closeWindows();
    // Long work ends at its next step; the short writes just queued still run.
    requestQuit();
    if (AppDatabase* database = state_.database()) database->requestStop();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The segment closed as the program quit is saved on the recorder's thread; what it cannot
    // save in time (a lock held by another process, a full disk) is kept for the next start.
    // A save takes milliseconds: waiting longer for a lock only keeps the user waiting.
    if (TrackingEngine* tracking = state_.tracking()) {
        tracking->finishSaving(std::chrono::steady_clock::now() +
                               std::min<std::chrono::milliseconds>(limit * 2 / 3, kSaveWait));
    }
    // Context reads may wait on another application: they share the same deadline.
    std::vector<QThreadPool*> pools{&kit::backgroundPool()};
    if (TrackingEngine* tracking = state_.tracking()) pools.push_back(&tracking->fetchPool());
    for (QThreadPool* pool : pools) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!pool->waitForDone(static_cast<int>(std::max<long long>(left.count(), 1)))) {
            log("app")->warn("Background work did not end within {} ms of quitting",
                             static_cast<long long>(limit.count()));
            return false;
        }
    }
    return true;
}

}  // namespace kelto
