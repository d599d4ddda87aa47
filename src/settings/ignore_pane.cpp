/*
 * Builds the Ignore settings page: a scrolling column with an Ignored section of rules, a
 * Schedules section and an inline error, all drawn from an IgnoreSettingsModel. render() maps the
 * model's state onto reusable widgets: rule rows, schedule rows and running-app menu entries are
 * created when the lists grow, then reused, and hidden rather than deleted when they shrink.
 * Sheets for websites, apps, folders and schedules open without blocking and delete themselves on
 * close; each sends its result straight to the model, whose changed() signal renders again.
 * Showing and hiding the pane start and stop the model through appear() and disappear().
 */
#include "settings/ignore_pane.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/app_chooser.h"
#include "settings/application_order.h"
#include "settings/ignore_rule_row.h"
#include "settings/schedule_editor_sheet.h"
#include "settings/website_sheet.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// How much of an outside name a dialog title shows.
constexpr qsizetype kNameLimit = 120;

// Returns the group box and hands back its header row and rows column through the reference
// parameters; the box's layout stacks the header above the rows.
QGroupBox* section(QWidget* parent, QHBoxLayout*& header, QVBoxLayout*& rows) {
    auto* box = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(box);
    header = new QHBoxLayout;
    layout->addLayout(header);
    rows = new QVBoxLayout;
    rows->setSpacing(4);
    layout->addLayout(rows);
    return box;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    kit::setTextStyle(label, kit::TextStyle::headline);
    return label;
}

QLabel* secondaryText(const QString& text, QWidget* parent, kit::TextStyle style) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    kit::setTextStyle(label, style);
    kit::setSecondary(label);
    return label;
}

}  // namespace

// Widgets of one schedule row plus the Schedule it shows; the Edit and Delete handlers read
// schedule when clicked, so a reused row acts on whatever render() last put there.
struct IgnorePane::ScheduleRowWidgets {
    QWidget* box = nullptr;
    kit::ElidedLabel* name = nullptr;
    kit::ElidedLabel* summary = nullptr;
    Schedule schedule;
};

IgnorePane::IgnorePane(IgnoreSettingsModel::Inputs inputs, QWidget* parent)
    : QWidget(parent),
      model_(inputs),
      catalogue_(inputs.catalogue),
      environment_(inputs.environment) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Made without a parent: setWidget gives the scroll area ownership.
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(12);

    QHBoxLayout* header = nullptr;
    // rulesLayout_ is set by section() through its reference parameter.
    auto* ignored = section(content, header, rulesLayout_);
    header->addWidget(sectionTitle(kit::L("Ignored"), ignored));
    header->addStretch(1);
    auto* add = new QToolButton(ignored);
    add->setText(kit::L("Add"));
    // InstantPopup opens the menu on press instead of after a press-and-hold.
    add->setPopupMode(QToolButton::InstantPopup);
    add->setAutoRaise(true);
    addMenu_ = new QMenu(add);
    runningMenu_ = addMenu_->addMenu(kit::L("Running App"));
    // A disabled action serving as a line of text in the Running App submenu; renderRunningApps()
    // sets its text and hides it when empty.
    runningNote_ = runningMenu_->addAction(QString());
    runningNote_->setEnabled(false);
    // The running apps are loaded each time the Add menu is about to open; the model's changed()
    // then fills the entries through render().
    connect(addMenu_, &QMenu::aboutToShow, &model_, &IgnoreSettingsModel::loadRunningApps);
    addMenu_->addAction(kit::L("App…"), this, &IgnorePane::chooseApp);
    addMenu_->addAction(kit::L("Website…"), this, &IgnorePane::addWebsite);
    addMenu_->addAction(kit::L("Folder…"), this, &IgnorePane::chooseFolder);
    add->setMenu(addMenu_);
    header->addWidget(add);
    noRules_ = secondaryText(kit::L("Nothing is ignored."), ignored, kit::TextStyle::body);
    rulesLayout_->addWidget(noRules_);
    // The group box's own layout from section(), so the caption goes below the rows column.
    static_cast<QVBoxLayout*>(ignored->layout())
        ->addWidget(secondaryText(
            kit::L("Ignored apps, websites and folders are not recorded at all: no time, no "
                   "titles. An app is skipped before Kelto reads anything from it."),
            ignored, kit::TextStyle::caption));
    layout->addWidget(ignored);

    // header is reused: section() overwrites it with the new section's header row.
    auto* schedules = section(content, header, schedulesLayout_);
    header->addWidget(sectionTitle(kit::L("Schedules"), schedules));
    header->addStretch(1);
    auto* newSchedule = new QPushButton(kit::L("New Schedule…"), schedules);
    connect(newSchedule, &QPushButton::clicked, this,
            [this] { editSchedule(model_.newScheduleDraft()); });
    header->addWidget(newSchedule);
    noSchedules_ = secondaryText(kit::L("Make a schedule to ignore something only at certain "
                                        "times, such as Slack in the evening."),
                                 schedules, kit::TextStyle::body);
    schedulesLayout_->addWidget(noSchedules_);
    layout->addWidget(schedules);

    error_ = new kit::InlineError(content);
    layout->addWidget(error_);
    layout->addStretch(1);

    connect(&model_, &IgnoreSettingsModel::changed, this, &IgnorePane::render);
    render();
}

WebsiteSheet* IgnorePane::websiteSheet() const {
    return websiteSheet_;
}
ScheduleEditorSheet* IgnorePane::scheduleSheet() const {
    return scheduleSheet_;
}
AppChooser* IgnorePane::appChooser() const {
    return appChooser_;
}

IgnorePane::~IgnorePane() = default;

void IgnorePane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a minimized window, so only the
    // app's own showing and hiding start and stop the model.
    if (!event->spontaneous()) model_.appear();
}

void IgnorePane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) model_.disappear();
}

void IgnorePane::render() {
    const auto& state = model_.state();
    noRules_->setVisible(state.rules.empty());
    // Rows only grow: with 3 rules and 5 rows, rows 3 and 4 are hidden and kept for later.
    while (ruleRows_.size() < state.rules.size()) {
        auto* row = new IgnoreRuleRow(this);
        rulesLayout_->addWidget(row);
        connect(row, &IgnoreRuleRow::ruleChanged, &model_, &IgnoreSettingsModel::changeRule);
        connect(row, &IgnoreRuleRow::removeRequested, this,
                [this, row] { model_.deleteRule(row->rule()); });
        ruleRows_.push_back(row);
    }
    for (std::size_t i = 0; i < ruleRows_.size(); ++i) {
        ruleRows_[i]->setVisible(i < state.rules.size());
        if (i < state.rules.size()) {
            // Each rule row also receives all schedules from state.data along with its rule and
            // text.
            ruleRows_[i]->setRule(state.rules[i].rule, state.rules[i].text,
                                  state.data.schedules);
        }
    }

    noSchedules_->setVisible(state.schedules.empty());
    // Walks the larger count: indexes past the state's schedules hide existing rows, and indexes
    // past the rows create them through scheduleRow(), always at the next free index.
    for (std::size_t i = 0; i < std::max(scheduleRows_.size(), state.schedules.size()); ++i) {
        if (i >= state.schedules.size()) {
            scheduleRows_[i]->box->hide();
            continue;
        }
        auto& row = scheduleRow(i);
        row.box->show();
        row.schedule = state.schedules[i].schedule;
        row.name->setFullText(state.schedules[i].title);
        row.summary->setFullText(state.schedules[i].summary);
    }
    error_->setError(state.errorMessage);
    // The running-app entries are refreshed on every render, including while the menu is closed.
    renderRunningApps();
}

// Returns the existing row or appends a new one; the new row goes to the end whatever the index,
// so callers create rows only at index equal to the current count.
IgnorePane::ScheduleRowWidgets& IgnorePane::scheduleRow(std::size_t index) {
    if (index < scheduleRows_.size()) return *scheduleRows_[index];
    // Kept by unique_ptr, so the row pointer captured by the button lambdas stays valid when
    // scheduleRows_ grows and moves its elements.
    auto widgets = std::make_unique<ScheduleRowWidgets>();
    ScheduleRowWidgets* row = widgets.get();
    row->box = new QWidget(this);
    auto* layout = new QHBoxLayout(row->box);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    row->name = new kit::ElidedLabel(Qt::ElideRight, row->box);
    row->summary = new kit::ElidedLabel(Qt::ElideRight, row->box);
    kit::setTextStyle(row->summary, kit::TextStyle::caption);
    kit::setSecondary(row->summary);
    texts->addWidget(row->name);
    texts->addWidget(row->summary);
    layout->addLayout(texts, 1);
    auto* edit = new QPushButton(kit::L("Edit…"), row->box);
    auto* remove = new QToolButton(row->box);
    remove->setIcon(kit::symbolIcon("trash"));
    remove->setAutoRaise(true);
    remove->setAccessibleName(kit::L("Delete"));
    remove->setToolTip(kit::L("Delete"));
    layout->addWidget(edit);
    layout->addWidget(remove);
    connect(edit, &QPushButton::clicked, this,
            [this, row] { editSchedule(model_.draftFor(row->schedule)); });
    connect(remove, &QToolButton::clicked, this,
            [this, row] { confirmScheduleDeletion(row->schedule); });
    schedulesLayout_->addWidget(row->box);
    scheduleRows_.push_back(std::move(widgets));
    return *row;
}

void IgnorePane::renderRunningApps() {
    const auto& state = model_.state();
    runningNote_->setText(state.runningAppsNote);
    runningNote_->setVisible(!state.runningAppsNote.isEmpty());
    while (runningEntries_.size() < state.runningApps.size()) {
        auto* entry = runningMenu_->addAction(QString());
        // Each entry is tied to its position, not to an app: triggering it adds whatever app the
        // model lists at that index then.
        connect(entry, &QAction::triggered, &model_,
                [this, row = runningEntries_.size()] { model_.addRunningApp(row); });
        runningEntries_.push_back(entry);
    }
    for (std::size_t i = 0; i < runningEntries_.size(); ++i) {
        const bool shown = i < state.runningApps.size();
        if (shown) runningEntries_[i]->setText(kit::mnemonicSafe(state.runningApps[i].title));
        runningEntries_[i]->setVisible(shown);
    }
}

void IgnorePane::addWebsite() {
    // A second Add Website does nothing while websiteSheet_ is set.
    if (websiteSheet_) return;
    websiteSheet_ = new WebsiteSheet(this);
    // The sheet deletes itself once closed.
    websiteSheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(websiteSheet_, &WebsiteSheet::websiteAdded, &model_,
            &IgnoreSettingsModel::addWebsite);
    // open() returns at once; the result arrives through websiteAdded.
    websiteSheet_->open();
}

void IgnorePane::chooseApp() {
    if (appChooser_) return;
    std::vector<platform::InstalledApplication> apps;
    // Without a catalogue the chooser opens with an empty list.
    if (catalogue_) {
        // The installed apps are put in order by ApplicationOrder using the calendar's locale.
        apps = ApplicationOrder::installedApps(catalogue_->applications(),
                                               environment_.calendar().locale());
    }
    appChooser_ = new AppChooser(std::move(apps), this);
    appChooser_->setAttribute(Qt::WA_DeleteOnClose);
    connect(appChooser_, &AppChooser::chosen, this,
            [this](const std::string& id) { model_.addApp(id); });
    appChooser_->open();
}

void IgnorePane::chooseFolder() {
    auto* dialog = new QFileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modal to this window only, not to the whole application.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    // The folder as chosen: a link stays the link the user picked.
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // The accept button reads "Ignore" instead of the dialog's default label.
    dialog->setLabelText(QFileDialog::Accept, kit::L("Ignore"));
    // An empty path is ignored; any other path is passed to the model as the file system's encoded
    // bytes.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // The file system's own bytes: a name that is not UTF-8 stays the same folder.
        if (!path.isEmpty()) model_.addFolder(QFile::encodeName(path).toStdString());
    });
    dialog->open();
}

void IgnorePane::editSchedule(const ScheduleDraft& draft) {
    if (scheduleSheet_) return;
    // The sheet gets the environment's calendar along with the draft.
    scheduleSheet_ = new ScheduleEditorSheet(draft, environment_.calendar(), this);
    scheduleSheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(scheduleSheet_, &ScheduleEditorSheet::saved, &model_,
            &IgnoreSettingsModel::saveSchedule);
    scheduleSheet_->open();
}

void IgnorePane::confirmScheduleDeletion(const Schedule& schedule) {
    // A schedule without a name gives an empty name in the title.
    const QString name = kit::qtext(schedule.name.value_or(""));
    kit::DialogPresenter::confirm(
        this,
        {kit::L("Delete %@?", kit::isolated(name, kNameLimit)),
         kit::L("Rules that use this schedule are turned off."), kit::L("Delete"), true},
        [this, schedule] { model_.deleteSchedule(schedule); });
}

}  // namespace kelto
