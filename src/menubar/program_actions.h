#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace kelto {

class PauseMenuModel;
class TrackingEngine;
class UpdateManager;
class WindowRouter;

namespace kit {
class Preferences;
}

// The program's own commands, made once and shown by the popover, the tray menu and the
// program menu of a desktop without a tray: Finish Setup (until the setup is done), Open
// Kelto, Settings, pausing and resuming, the update check and Quit. Each QAction carries its
// symbol's name in the "symbol" property. GUI thread.
class ProgramActions : public QObject {
    Q_OBJECT
public:
    struct Services {
        WindowRouter& router;
        kit::Preferences& preferences;
        UpdateManager* updates = nullptr;
        TrackingEngine* tracking = nullptr;
        // Ends the program; QCoreApplication::quit when not given.
        std::function<void()> quit;
    };

    explicit ProgramActions(Services services, QObject* parent = nullptr);
    ~ProgramActions() override;

    QAction* finishSetup() const { return finishSetup_; }
    QAction* openMain() const { return openMain_; }
    QAction* settings() const { return settings_; }
    // "Check for Updates…" or "Install Kelto %@…"; hidden where the program cannot update.
    QAction* update() const { return update_; }
    QAction* quit() const { return quit_; }
    // One per pause choice while recording, "Resume Tracking" while paused; empty without
    // tracking.
    const std::vector<QAction*>& pauseChoices() const { return pauseChoices_; }
    QAction* resume() const { return resume_; }
    // The disabled heading "Pause Tracking" over the choices, shown while they are.
    QAction* pauseHeading() const { return pauseHeading_; }
    PauseMenuModel* pauseModel() const { return pause_.get(); }

    // The desktop's quit keys, Ctrl+Q where it names none (offscreen, no key theme).
    static QKeySequence quitKeys();
    static const char* symbolOf(const QAction* action);

    // Adds the windows, the update check and Quit, as the tray menu shows them.
    void addWindowsAndQuit(QMenu& menu) const;
    // Adds the heading "Pause Tracking" with the choices under it, and "Resume Tracking";
    // nothing without tracking.
    void addPauseChoices(QMenu& menu) const;

private:
    QAction* make(const QString& text, const char* symbol, std::function<void()> run);
    void render();

    Services services_;
    std::unique_ptr<PauseMenuModel> pause_;
    QAction* finishSetup_;
    QAction* openMain_;
    QAction* settings_;
    QAction* update_;
    QAction* quit_;
    std::vector<QAction*> pauseChoices_;
    QAction* resume_ = nullptr;
    QAction* pauseHeading_ = nullptr;
};

}  // namespace kelto
