#pragma once

#include <QDialog>

#include "core/calendar.h"
#include "settings/ignore_settings_model.h"

class QLineEdit;
class QPushButton;

namespace kelto {

class WeekScheduleEditor;

// Edits the name and times of an ignore schedule on its own copy of the draft. "Save" (and
// Return) hands the copy to saved() and closes the sheet, only while the name is not blank;
// "Cancel" drops the copy.
class ScheduleEditorSheet : public QDialog {
    Q_OBJECT
public:
    ScheduleEditorSheet(ScheduleDraft draft, const Calendar& calendar, QWidget* parent = nullptr);

    const ScheduleDraft& draft() const { return draft_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }

signals:
    void saved(const Schedule& schedule, const std::vector<WeeklySchedule::Window>& windows);

private:
    void save();

    ScheduleDraft draft_;
    QLineEdit* name_ = nullptr;
    WeekScheduleEditor* editor_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace kelto
