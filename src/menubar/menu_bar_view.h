#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "menubar/popover_model.h"
#include "shell/kit/environment.h"

class QPushButton;

namespace kelto {

class AccessibilityRelaunchHint;
class AppState;
class MenuRow;
class ProgramActions;
class WindowRouter;

namespace kit {
class ElidedLabel;
class FocusRing;
class Preferences;
class SymbolSentence;
}  // namespace kit

// The tray's popover: the title as heading, what is being recorded, notices, at most one
// permission prompt, today's summary and the next event; then pausing, the windows, the update
// check and quitting. A column 300 pixels wide that renders its PopoverModel; the tray shows it
// as (or inside) a Qt::Popup, which it hides when a row opens a window. Its clocks and reads
// run only while it is shown. Return and Enter press the row or button the focus ring is
// around; closed, it forgets its focus, so it opens again with none and Tab starts at the top.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    using Services = PopoverModel::Services;
    struct Actions {
        // Ends the program (the engine saves the open segment on the way out).
        std::function<void()> quit;
        // Ends and starts the program again, for the accessibility hint.
        std::function<void()> relaunch;
        // The program's shared actions; the popover makes its own when none are given.
        ProgramActions* program = nullptr;
    };

    static constexpr int kWidth = 300;

    // The tray's popover over the running program, showing the program's actions.
    MenuBarView(AppState& state, WindowRouter& router, kit::Preferences& preferences,
                ProgramActions& actions, QWidget* parent = nullptr);
    // Missing actions quit and relaunch the application.
    MenuBarView(Services services, WindowRouter& router, kit::Preferences& preferences,
                Actions actions, kit::Environment environment = {}, QWidget* parent = nullptr);
    ~MenuBarView() override;

    const PopoverModel& model() const { return model_; }
    PopoverModel& model() { return model_; }
    // The items shown now, top to bottom.
    const std::vector<PopoverItem>& items() const { return model_.state().items; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* accessibilityPrompt();
    QWidget* automationPrompt();
    MenuRow* row(QAction* action, bool dismisses = true);
    void render();
    void dismiss();

    PopoverModel model_;
    Actions actions_;

    std::map<PopoverItem, QWidget*> widgets_;
    kit::ElidedLabel* heading_ = nullptr;
    kit::SymbolSentence* startupError_ = nullptr;
    kit::SymbolSentence* browserRestart_ = nullptr;
    kit::SymbolSentence* automationText_ = nullptr;
    QPushButton* automationButton_ = nullptr;
    AccessibilityRelaunchHint* relaunchHint_ = nullptr;
    kit::FocusRing* ring_ = nullptr;
    std::unique_ptr<ProgramActions> ownActions_;
};

}  // namespace kelto
