#pragma once

#include <QWidget>

#include <functional>

#include "settings/work_hours_model.h"

class QCheckBox;
class QGroupBox;
class QToolButton;

namespace kelto {

class WeekScheduleEditor;
namespace kit {
class InlineError;
}

// The Work Hours pane: the switch "Only track during work hours", the hours with their
// presets, and the red line of the last failure.
class WorkHoursPane : public QWidget {
    Q_OBJECT
public:
    // No database: the pane shows work hours off and stores nothing.
    WorkHoursPane(AppDatabase* database, std::function<void()> refresh,
                  kit::Environment environment = {}, QWidget* parent = nullptr);

    WorkHoursModel& model() { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    WorkHoursModel model_;
    QCheckBox* enabled_ = nullptr;
    QGroupBox* hours_ = nullptr;
    WeekScheduleEditor* editor_ = nullptr;
    kit::InlineError* error_ = nullptr;
};

}  // namespace kelto
