#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "shell/onboarding/onboarding_model.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelto {

class AccessibilityRelaunchHint;
namespace kit {
class UnopenedFolderLine;
}

// The window "Welcome to Kelto": the current page, a divider and the bar with the progress,
// "Skip" and "Continue" (Return). 520 by 440, fixed. Closes itself when the model finishes.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 440;

    // `relaunch` runs from the accessibility page's relaunch hint.
    OnboardingView(OnboardingModel::Services services, std::function<void()> relaunch,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingModel& model() { return model_; }

private:
    QWidget* welcomePage();
    QWidget* accessibilityPage(std::function<void()> relaunch);
    QWidget* automationPage();
    QWidget* workHoursPage();
    QWidget* calendarPage();
    QWidget* donePage();
    void render();

    OnboardingModel model_;
    QStackedWidget* pages_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* continue_ = nullptr;

    QWidget* accessibilityAllowed_ = nullptr;
    QWidget* accessibilityRequest_ = nullptr;
    AccessibilityRelaunchHint* relaunchHint_ = nullptr;
    QLabel* browserRestart_ = nullptr;
    QVBoxLayout* automationRows_ = nullptr;
    QLabel* automationEmpty_ = nullptr;
    QButtonGroup* workHours_ = nullptr;
    QWidget* calendarAllowed_ = nullptr;
    QPushButton* calendarRequest_ = nullptr;
    QPushButton* calendarSettings_ = nullptr;
    QLabel* calendarFolder_ = nullptr;
    kit::UnopenedFolderLine* unopenedFolder_ = nullptr;
};

}  // namespace kelto
