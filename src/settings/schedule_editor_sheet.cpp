/*
 * The dialog edits its own copy of the draft: name edits and the week editor's windowsEdited
 * update draft_ as they happen. Save and Return both go to save, which emits saved with the copy
 * and accepts only when the name is not blank. The Save button's enabled state follows the same
 * blank check on start and after each edit.
 */
#include "settings/schedule_editor_sheet.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/kit/sheet_buttons.h"
#include "settings/week_schedule_editor.h"
#include "shell/kit/localization.h"

namespace kelto {

ScheduleEditorSheet::ScheduleEditorSheet(ScheduleDraft draft, const Calendar& calendar,
                                         QWidget* parent)
    : QDialog(parent), draft_(std::move(draft)) {
    setWindowModality(Qt::WindowModal);
    // The size is fixed, so the form scrolls instead of growing the sheet.
    setFixedSize(560, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);

    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(20, 20, 20, 12);
    auto* nameRow = new QFormLayout;
    name_ = new QLineEdit(draft_.schedule.name ? kit::qtext(*draft_.schedule.name) : QString(),
                          form);
    nameRow->addRow(kit::L("Name"), name_);
    formLayout->addLayout(nameRow);
    auto* times = new QGroupBox(kit::L("Times"), form);
    auto* timesLayout = new QVBoxLayout(times);
    editor_ = new WeekScheduleEditor(calendar, kit::L("Off"), times);
    editor_->setWindows(draft_.windows);
    timesLayout->addWidget(editor_);
    formLayout->addWidget(times);
    formLayout->addStretch(1);
    // Fifty ranges on one day must not push the buttons out of the fixed sheet.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(form);
    // Lets the form follow the scroll area's width while scrolling vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 1);

    save_ = kit::addSheetButtons(this, layout, kit::L("Save"), QMargins(20, 12, 20, 0));
    connect(save_, &QPushButton::clicked, this, &ScheduleEditorSheet::save);
    // Return bypasses the disabled button, so save checks the name again itself.
    connect(name_, &QLineEdit::returnPressed, this, &ScheduleEditorSheet::save);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for user typing, so the draft and the button follow what the user
        // entered.
        draft_.schedule.name = kit::utf8(text);
        save_->setEnabled(!isBlankScheduleName(draft_.schedule.name));
    });
    connect(editor_, &WeekScheduleEditor::windowsEdited, this,
            [this](const std::vector<WeeklySchedule::Window>& windows) { draft_.windows = windows; });
    save_->setEnabled(!isBlankScheduleName(draft_.schedule.name));
}

void ScheduleEditorSheet::save() {
    // A blank name neither emits nor closes the sheet.
    if (isBlankScheduleName(draft_.schedule.name)) return;
    emit saved(draft_.schedule, draft_.windows);
    accept();
}

}  // namespace kelto
