#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shell/kit/environment.h"
#include "menubar/popover_layout.h"
#include "shell/automation_target.h"

class QAction;
class QLabel;
class QPushButton;

namespace kelto {

class AccessibilityRelaunchHint;
class AppDatabase;
class AppState;
class CalendarService;
class CurrentActivityModel;
class MenuBarTitle;
class MenuRow;
class NextEventModel;
class PauseMenuModel;
class PermissionsManager;
class ProgramActions;
class TodaySummaryModel;
class TrackingEngine;
class TrackingNoticeModel;
class UpdateManager;
class WindowRouter;

namespace kit {
class Preferences;
class SymbolSentence;
}  // namespace kit

// The tray's popover: the title as heading, what is being recorded, notices, at most one
// permission prompt, today's summary and the next event; then pausing, the windows, the update
// check and quitting. A column 300 pixels wide; the tray shows it as (or inside) a Qt::Popup,
// which it hides when a row opens a window. Its clocks and reads run only while it is shown.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    // What the popover shows and steers; the services that need the database are absent after
    // a failed start-up.
    struct Services {
        PermissionsManager& permissions;
        UpdateManager& updates;
        std::optional<std::string> startupError = std::nullopt;
        AppDatabase* database = nullptr;
        TrackingEngine* tracking = nullptr;
        CalendarService* calendar = nullptr;
        MenuBarTitle* title = nullptr;
        // The program's shared actions; the popover makes its own when none are given.
        ProgramActions* actions = nullptr;

        static Services of(const AppState& state);
    };
    struct Actions {
        // Ends the program (the engine saves the open segment on the way out).
        std::function<void()> quit;
        // Ends and starts the program again, for the accessibility hint.
        std::function<void()> relaunch;
    };

    static constexpr int kWidth = 300;

    // The tray's popover over the running program, showing the program's actions.
    MenuBarView(AppState& state, WindowRouter& router, kit::Preferences& preferences,
                ProgramActions& actions, QWidget* parent = nullptr);
    // Missing actions quit and relaunch the application.
    MenuBarView(Services services, WindowRouter& router, kit::Preferences& preferences,
                Actions actions, kit::Environment environment = {}, QWidget* parent = nullptr);
    ~MenuBarView() override;

    // The items shown now, top to bottom.
    const std::vector<PopoverItem>& items() const { return items_; }
    // The target whose scripting permission the recorded app still lacks.
    std::optional<AutomationTarget> automationTargetNeedingAccess() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    QWidget* accessibilityPrompt();
    QWidget* automationPrompt();
    MenuRow* row(QAction* action, bool dismisses = true);
    void setActive(bool active);
    void render();
    void renderPrompts();
    void dismiss();

    Services services_;
    WindowRouter& router_;
    kit::Preferences& preferences_;
    Actions actions_;

    std::unique_ptr<CurrentActivityModel> activity_;
    std::unique_ptr<TrackingNoticeModel> notice_;
    std::unique_ptr<PauseMenuModel> pause_;
    std::unique_ptr<TodaySummaryModel> today_;
    std::unique_ptr<NextEventModel> nextEvent_;

    std::map<PopoverItem, QWidget*> widgets_;
    QLabel* heading_ = nullptr;
    kit::SymbolSentence* browserRestart_ = nullptr;
    kit::SymbolSentence* automationText_ = nullptr;
    QPushButton* automationButton_ = nullptr;
    AccessibilityRelaunchHint* relaunchHint_ = nullptr;
    std::unique_ptr<ProgramActions> ownActions_;
    ProgramActions* programActions_ = nullptr;
    std::vector<PopoverItem> items_;
};

}  // namespace kelto
