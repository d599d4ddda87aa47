/*
 * Builds the Work Hours form once and keeps it as a view of WorkHoursModel: user actions go to the
 * model, and every changed() runs render, which sets each widget from the model's state. Shows and
 * hides that come from within the program load the hours and flush a pending save. The editor's
 * edits travel the same loop: windowsEdited reaches the model, and render hands the resulting list
 * back to the editor.
 */
#include "settings/work_hours_pane.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/settings_form.h"
#include "settings/week_schedule_editor.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/text_style.h"

namespace kelto {

WorkHoursPane::WorkHoursPane(AppDatabase* database, std::function<void()> refresh,
                             kit::Environment environment, QWidget* parent)
    : QWidget(parent), model_(database, std::move(refresh), environment) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new settings::SettingsForm(this);
    outer->addWidget(form);

    auto* switchBox = new QGroupBox(this);
    auto* switchLayout = new QVBoxLayout(switchBox);
    enabled_ = new QCheckBox(kit::L("Only track during work hours"), switchBox);
    auto* explanation = new QLabel(
        kit::L("Outside these hours Kelto records nothing. You can still track for an hour "
               "from the tray."),
        switchBox);
    explanation->setWordWrap(true);
    kit::setTextStyle(explanation, kit::TextStyle::callout);
    kit::setSecondary(explanation);
    switchLayout->addWidget(enabled_);
    switchLayout->addWidget(explanation);
    form->addWidget(switchBox);
    // clicked comes only from the user, not from setChecked, so render setting the box does not
    // call back into the model.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        // Shows the stored state until the store has taken the change.
        enabled_->setChecked(model_.state().enabled);
        model_.setEnabled(on);
    });

    hours_ = new QGroupBox(this);
    auto* hoursLayout = new QVBoxLayout(hours_);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(kit::L("Hours"), hours_);
    kit::setTextStyle(title, kit::TextStyle::headline);
    auto* presets = new QToolButton(hours_);
    presets->setText(kit::L("Presets"));
    presets->setPopupMode(QToolButton::InstantPopup);
    presets->setAutoRaise(true);
    auto* menu = new QMenu(presets);
    // The pane is each action's context, so the actions stop reaching the model once the pane is
    // gone.
    menu->addAction(kit::L("Weekdays, 09:00\u201317:00"), this,
                    [this] { model_.choosePreset(WorkHoursModel::Preset::weekdays); });
    menu->addAction(kit::L("Every Day, 09:00\u201317:00"), this,
                    [this] { model_.choosePreset(WorkHoursModel::Preset::everyDay); });
    menu->addSeparator();
    menu->addAction(kit::L("Always Track"), this,
                    [this] { model_.choosePreset(WorkHoursModel::Preset::alwaysTrack); });
    presets->setMenu(menu);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(presets);
    hoursLayout->addLayout(header);
    // The calendar sets the editor's weekday order.
    editor_ = new WeekScheduleEditor(environment.calendar(), kit::L("Not tracked"), hours_);
    hoursLayout->addWidget(editor_);
    auto* footer = new QLabel(kit::L("Hours follow this computer's current time zone. A range "
                                     "ending at or before its start runs past midnight."),
                              hours_);
    footer->setWordWrap(true);
    kit::setTextStyle(footer, kit::TextStyle::caption);
    kit::setSecondary(footer);
    hoursLayout->addWidget(footer);
    form->addWidget(hours_);
    connect(editor_, &WeekScheduleEditor::windowsEdited, this,
            [this](const std::vector<WeeklySchedule::Window>& windows) {
                model_.setWindows(windows);
            });

    error_ = new kit::InlineError(this);
    form->addWidget(error_);
    form->finish();

    // Connected before the first render, which shows the defaults until a load finishes.
    connect(&model_, &WorkHoursModel::changed, this, &WorkHoursPane::render);
    render();
}

void WorkHoursPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as the window being restored, so only a
    // show made within the program loads.
    if (!event->spontaneous()) model_.appear();
}

void WorkHoursPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) model_.disappear();
}

void WorkHoursPane::render() {
    const auto& state = model_.state();
    enabled_->setChecked(state.enabled);
    // The hours go grey while the switch is off or the last load failed.
    hours_->setEnabled(state.hoursEditable());
    editor_->setWindows(state.windows);
    // A load error takes the line before a write error.
    error_->setError(state.shownError());
}

}  // namespace kelto
