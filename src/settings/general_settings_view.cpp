/*
 * Builds the General tab as a SettingsForm with sections for this computer, startup, updates, the
 * tray, tracking and dates, and owns a GeneralSettingsModel. Controls only pass user actions to
 * the model; no widget is changed in answer to its own action. Instead render() sets every widget
 * from model_.state() each time the model emits changed(). Pickers carry their values as item data
 * and are selected with their signals blocked, and controls listen to clicked or activated, so
 * render() never writes back to the model. Each showing of the tab has the model read the login
 * item again.
 */
#include "settings/general_settings_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "settings/settings_form.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

using kit::L;

// A picker over fixed values, each carried as its item's data.
template <class T>
QComboBox* picker(const std::vector<std::pair<T, QString>>& options, QWidget* parent) {
    auto* box = new QComboBox(parent);
    // QVariant::fromValue keeps the value's own type, so select() must look an item up with the
    // same type: int, double or qlonglong.
    for (const auto& [value, title] : options) box->addItem(title, QVariant::fromValue(value));
    settings::ignoreWheelUnlessFocused(box);
    return box;
}

// Selects the item carrying `value`, or none.
template <class T>
void select(QComboBox* box, T value) {
    // Signals stay blocked while the index is set, so a selection made by render() does not look
    // like a user's.
    const QSignalBlocker block(box);
    // findData gives -1 when no item carries the value, and index -1 clears the selection; a
    // stored sampling interval of 3 seconds, for example, shows a blank picker.
    box->setCurrentIndex(box->findData(QVariant::fromValue(value)));
}

QFormLayout* formIn(QVBoxLayout* section) {
    auto* form = new QFormLayout;
    // Fields keep their size hint instead of stretching across the form.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    section->addLayout(form);
    return form;
}

}  // namespace

GeneralSettingsView::GeneralSettingsView(SettingsServices services, QWidget* parent)
    : QWidget(parent), model_(std::move(services)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new settings::SettingsForm(this);
    outer->addWidget(form);

    // An untitled section; render() hides the device row in it while the model has no device name.
    auto* computer = form->addSection({});
    deviceRow_ = new QWidget(this);
    auto* deviceLayout = new QHBoxLayout(deviceRow_);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    deviceLayout->addWidget(kit::plainLabel(L("This Computer"), deviceRow_));
    deviceLayout->addStretch(1);
    deviceName_ = kit::plainLabel({}, deviceRow_);
    deviceName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    deviceLayout->addWidget(deviceName_);
    computer->addWidget(deviceRow_);
    computer->addWidget(
        settings::note(L("Everything Kelto records stays on this computer."), this));

    auto* startup = form->addSection(L("Startup"));
    launchAtLogin_ = new QCheckBox(L("Open Kelto at login"), this);
    launchAtLogin_->setObjectName("launchAtLogin");
    startup->addWidget(launchAtLogin_);
    approval_ = settings::note(L("Allow Kelto in your desktop's startup applications."), this);
    startup->addWidget(approval_);
    launchError_ = new kit::InlineError(this);
    startup->addWidget(launchError_);
    // clicked fires only on a user's click, not on setChecked, so render() does not call
    // setLaunchAtLogin.
    connect(launchAtLogin_, &QCheckBox::clicked, &model_, &GeneralSettingsModel::setLaunchAtLogin);

    auto* updates = form->addSection(L("Updates"));
    // The section box just added, kept so render() can hide the whole Updates section.
    updates_ = form->lastSection();
    automaticChecks_ = new QCheckBox(L("Check for updates automatically"), this);
    updates->addWidget(automaticChecks_);
    updates->addWidget(settings::note(
        L("Kelto asks its update server once a day whether there's a newer version. Nothing "
          "about you or your activity is sent."),
        this));
    auto* versionRow = new QHBoxLayout;
    version_ = kit::plainLabel({}, this);
    versionRow->addWidget(version_, 1);
    checkNow_ = new QPushButton(L("Check Now"), this);
    // With autoDefault off, the button does not become the default one that Enter presses.
    checkNow_->setAutoDefault(false);
    versionRow->addWidget(checkNow_);
    updates->addLayout(versionRow);
    connect(automaticChecks_, &QCheckBox::clicked, &model_,
            &GeneralSettingsModel::setAutomaticallyChecks);
    connect(checkNow_, &QPushButton::clicked, &model_, &GeneralSettingsModel::checkForUpdates);

    std::vector<std::pair<int, QString>> formats;
    // Each item carries the enum's int value; render() and the activated handler cast the same
    // way.
    for (auto format : {MenuBarFormat::icon, MenuBarFormat::todayTotal, MenuBarFormat::project}) {
        formats.emplace_back(static_cast<int>(format), kit::qtext(title(format)));
    }
    menuBarFormat_ = picker(formats, this);
    menuBarFormat_->setObjectName("menuBarFormat");
    auto* tray = form->addSection(L("Tray"));
    traySection_ = form->lastSection();
    traySection_->setObjectName("traySection");
    formIn(tray)->addRow(L("Show next to the icon"), menuBarFormat_);
    // The desktop's trays take no text beside an icon, only its tooltip.
    trayTextNote_ = settings::note(L("This tray shows it in the icon's tooltip only."), this);
    trayTextNote_->setObjectName("trayTextNote");
    tray->addWidget(trayTextNote_);
    // activated fires only for a user's choice, never for select() in render().
    connect(menuBarFormat_, &QComboBox::activated, this, [this] {
        model_.setMenuBarFormat(static_cast<MenuBarFormat>(menuBarFormat_->currentData().toInt()));
    });

    auto* tracking = form->addSection(L("Tracking"));
    auto* trackingForm = formIn(tracking);
    std::vector<std::pair<double, QString>> seconds, shortest;
    // Sampling offers 1, 2, 5 and 10 seconds and the shortest activity 1, 3, 10 and 30; a stored
    // value outside these leaves its picker blank.
    for (double s : {1.0, 2.0, 5.0, 10.0}) seconds.emplace_back(s, secondsText(s));
    for (double s : {1.0, 3.0, 10.0, 30.0}) shortest.emplace_back(s, secondsText(s));
    std::vector<std::pair<qlonglong, QString>> minutes;
    // qlonglong matches both the %lld format and the type render() looks idle values up with.
    for (qlonglong m : {2, 5, 10, 15, 30}) minutes.emplace_back(m, L("%lld minutes", m));
    sampling_ = picker(seconds, this);
    sampling_->setObjectName("samplingInterval");
    idle_ = picker(minutes, this);
    minimum_ = picker(shortest, this);
    trackingForm->addRow(L("Check the frontmost app every"), sampling_);
    trackingForm->addRow(L("Count me as away after"), idle_);
    trackingForm->addRow(L("Ignore activity shorter than"), minimum_);
    connect(sampling_, &QComboBox::activated, this,
            [this] { model_.setSamplingInterval(sampling_->currentData().toDouble()); });
    connect(idle_, &QComboBox::activated, this,
            [this] { model_.setIdleMinutes(idle_->currentData().toLongLong()); });
    connect(minimum_, &QComboBox::activated, this,
            [this] { model_.setMinimumSegmentSeconds(minimum_->currentData().toDouble()); });
    restartRow_ = new QWidget(this);
    restartRow_->setObjectName("restartRow");
    auto* restart = new QHBoxLayout(restartRow_);
    restart->setContentsMargins(0, 0, 0, 0);
    auto* restartText = kit::plainLabel(L("These take effect when Kelto restarts."), restartRow_);
    kit::setSecondary(restartText);
    restart->addWidget(restartText, 1);
    auto* restartNow = new QPushButton(L("Restart Now"), restartRow_);
    restartNow->setAutoDefault(false);
    restart->addWidget(restartNow);
    tracking->addWidget(restartRow_);
    // The Restart Now row is shown only while needsRelaunch() holds.
    connect(restartNow, &QPushButton::clicked, &model_, &GeneralSettingsModel::relaunch);

    auto* dates = form->addSection(L("Dates"));
    firstWeekday_ = kit::plainLabel({}, this);
    formIn(dates)->addRow(L("First day of the week"), firstWeekday_);
    dates->addWidget(settings::note(L("Follows the language and region of your desktop."), this));
    form->finish();

    // Connected before the first render, so no change from the model falls between them.
    connect(&model_, &GeneralSettingsModel::changed, this, &GeneralSettingsView::render);
    render();
}

void GeneralSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing reads the login item again, so the checkbox follows the desktop's current
    // setting.
    model_.refreshLaunchStatus();
}

void GeneralSettingsView::render() {
    const auto& state = model_.state();
    // The row is hidden when there is no device name; the label then gets an empty text.
    deviceRow_->setVisible(state.deviceName.has_value());
    deviceName_->setText(kit::qtext(state.deviceName.value_or("")));

    // Not disabled while a change runs (the model drops clicks then): a disabled switch would
    // hand the keyboard focus on to the next control.
    launchAtLogin_->setEnabled(state.hasLoginItem);
    // launchAtLogin() counts requiresApproval as on, so the box stays checked while the approval
    // note below asks for it.
    launchAtLogin_->setChecked(state.launchAtLogin());
    approval_->setVisible(state.launchStatus ==
                          GeneralSettingsModel::LaunchStatus::requiresApproval);
    // Without an error an empty text is passed.
    launchError_->setError(kit::qtext(state.launchError.value_or("")));

    updates_->setVisible(state.updatesAvailable);
    automaticChecks_->setChecked(state.automaticallyChecks);
    // Set even when updates are unavailable; the whole section is hidden then.
    version_->setText(L("Version %@", kit::qtext(state.version)));
    checkNow_->setEnabled(state.canCheckForUpdates);

    // Where there is no tray there is nothing to show next to.
    traySection_->setVisible(QSystemTrayIcon::isSystemTrayAvailable());
    select(menuBarFormat_, static_cast<int>(state.menuBarFormat));
    trayTextNote_->setVisible(state.menuBarFormat != MenuBarFormat::icon);
    select(sampling_, state.stored.sampling);
    // Cast to qlonglong so findData compares against the type the idle items were stored with.
    select(idle_, static_cast<qlonglong>(state.stored.idle));
    select(minimum_, state.stored.minimum);
    // Shown while stored differs from startedWith, e.g. after sampling moves from 2 to 5 seconds,
    // until the next start.
    restartRow_->setVisible(state.needsRelaunch());
    firstWeekday_->setText(state.firstWeekday);
}

}  // namespace kelto
