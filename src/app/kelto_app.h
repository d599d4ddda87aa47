#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <string>

#include "app/activation_policy.h"
#include "settings/settings_window.h"
#include "shell/app_state.h"
#include "shell/kit/preferences.h"
#include "shell/window_router.h"

namespace kelto {

class MenuBarView;
class ProgramActions;
class Tray;

// The running program: one AppState, the windows by id, the tray, and the first-run setup.
// Without a tray host the main window opens at start and carries what the popover offers.
// GUI thread.
class KeltoApp : public QObject {
    Q_OBJECT
public:
    KeltoApp(const AppState::Platform& platform, platform::UserDefaults& defaults,
             QObject* parent = nullptr);
    ~KeltoApp() override;

    // Shows the tray (or the main window) and the onboarding when the setup is unfinished.
    void start();
    // Brings the main window up, as a second start asks.
    void showMainWindow();
    // Once the event loop has ended, before this object goes: the windows close (queuing their
    // last writes), long background work is asked to stop, and the background pool and the
    // context reads get at most `limit` to finish. False when work still runs: the state must
    // then not be destroyed under it.
    bool finishQuitting(std::chrono::milliseconds limit);
    // The event loop ended for the program to start again in this process (exec), now that the
    // database it found locked opens: every service is made over the open database at the
    // start.
    bool startsAgain() const { return startsAgain_; }

    AppState& state() { return state_; }
    WindowRouter& router() { return router_; }
    // From start() on.
    Tray* tray() { return tray_.get(); }

    // How long the start looks for an erasure to finish before it says that it finishes one.
    static constexpr std::chrono::milliseconds kStandInDelay{300};
    // How long quitting waits for a lock held elsewhere before the open segment's last save
    // goes to the journal of unsaved activity instead.
    static constexpr std::chrono::milliseconds kSaveWait{100};
    // How often a start that found the database locked tries it again.
    static constexpr std::chrono::milliseconds kDatabaseRetry{3000};

private:
    // Goes on in the background with an erasure an earlier run left unfinished.
    void finishErasures();
    // Nothing of what an erasure takes shows before it ends: while one runs (the one the start
    // goes on with, or one confirmed in Settings), the main window waits and the popover leaves
    // today's activity out.
    void holdWhileErasing();
    // After a start that found the database locked before it could open it, tries again every
    // so often in the background, whatever stops it meanwhile, and starts the program again once
    // it opens.
    void waitForTheDatabase(const platform::SystemInfo& system);
    void registerWindows();
    SettingsServices settingsServices();
    SettingsWindow::Panes settingsPanes();
    void watchWindow(const QString& id, QWidget* window);
    void addProgramMenu(QWidget* mainWindow);
    void quit();
    // Also the popover, whose models read the state too.
    void closeWindows();

    kit::Preferences preferences_;
    // Read from the store the state reads for its engine, just before it.
    const TrackingValues trackingAtStart_;
    AppState state_;
    WindowRouter router_;
    ActivationPolicy policy_;
    std::unique_ptr<ProgramActions> actions_;
    std::unique_ptr<Tray> tray_;
    // The popover's content while it exists.
    QPointer<MenuBarView> popover_;
    // While the erasure an earlier run left goes on.
    bool resuming_ = false;
    // While the main window and today's activity are held back for an erasure.
    bool holding_ = false;
    // From the first window closed at the end on: nothing opens any more.
    bool closing_ = false;
    bool startsAgain_ = false;
    // Why the last try to open the database failed, when not for the lock.
    std::string lastOpenFailure_;
};

}  // namespace kelto
