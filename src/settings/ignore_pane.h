#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "settings/ignore_settings_model.h"

class QAction;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace kelto {

class AppChooser;
class IgnoreRuleRow;
class ScheduleEditorSheet;
class WebsiteSheet;
namespace kit {
class InlineError;
}

// The Ignore pane: the apps, websites and folders never recorded, the schedules that limit
// them to certain times, and the red line of the last failure.
class IgnorePane : public QWidget {
    Q_OBJECT
public:
    explicit IgnorePane(IgnoreSettingsModel::Inputs inputs, QWidget* parent = nullptr);
    ~IgnorePane() override;

    IgnoreSettingsModel& model() { return model_; }
    // The sheets and the chooser while open (for screenshots and tests).
    WebsiteSheet* websiteSheet() const;
    ScheduleEditorSheet* scheduleSheet() const;
    AppChooser* appChooser() const;
    QMenu* addMenu() const { return addMenu_; }

    void addWebsite();
    void chooseApp();
    void chooseFolder();
    void editSchedule(const ScheduleDraft& draft);
    void confirmScheduleDeletion(const Schedule& schedule);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ScheduleRowWidgets;
    void render();
    void renderRunningApps();
    ScheduleRowWidgets& scheduleRow(std::size_t index);

    IgnoreSettingsModel model_;
    std::shared_ptr<const platform::ApplicationCatalogue> catalogue_;
    kit::Environment environment_;
    QMenu* addMenu_ = nullptr;
    QMenu* runningMenu_ = nullptr;
    // The "Running App" submenu's line without entries, and its entries (kept, and hidden
    // beyond the list, so that a list coming while the submenu is open changes no action under
    // the pointer).
    QAction* runningNote_ = nullptr;
    std::vector<QAction*> runningEntries_;
    QLabel* noRules_ = nullptr;
    QVBoxLayout* rulesLayout_ = nullptr;
    std::vector<IgnoreRuleRow*> ruleRows_;
    QLabel* noSchedules_ = nullptr;
    QVBoxLayout* schedulesLayout_ = nullptr;
    std::vector<std::unique_ptr<ScheduleRowWidgets>> scheduleRows_;
    kit::InlineError* error_ = nullptr;
    QPointer<WebsiteSheet> websiteSheet_;
    QPointer<ScheduleEditorSheet> scheduleSheet_;
    QPointer<AppChooser> appChooser_;
};

}  // namespace kelto
