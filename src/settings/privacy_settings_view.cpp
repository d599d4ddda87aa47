/*
 * The widgets are built once in the constructor, user actions are wired to the model's methods,
 * and render redraws them from the model's state each time it emits changed. The data section
 * exists only when the model has a database, its path row only with a file path, and the export
 * button only with an opener, so render checks those pointers before use. The export dialog, the
 * delete-range sheet and the retention question are held in QPointer fields, which lets a second
 * click raise the open one or keep render from opening another.
 */
#include "settings/privacy_settings_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/delete_range_sheet.h"
#include "settings/permission_rows.h"
#include "settings/settings_form.h"
#include "shell/accessibility_relaunch_hint.h"
#include "shell/kit/colors.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"
#include "shell/kit/unopened_folder_line.h"
#include "shell/permissions_manager.h"

namespace kelto {
namespace {

using kit::L;

}  // namespace

PrivacySettingsView::PrivacySettingsView(SettingsServices services, ExportOpener openExport,
                                         QWidget* parent)
    : QWidget(parent), model_(std::move(services)), openExport_(std::move(openExport)) {
    const auto& s = model_.services();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new settings::SettingsForm(this);
    outer->addWidget(form);

    auto* permissions = form->addSection(L("Permissions"));
    permissions->addWidget(new AccessibilityPermissionRow(s.permissions, this));
    auto* hint = new AccessibilityRelaunchHint(
        [relaunch = s.relaunch] {
            // A relaunch service is optional; without it the hint's action does nothing.
            if (relaunch) relaunch();
        },
        this);
    permissions->addWidget(hint);
    // The manager is captured by reference from the model's services, which the view owns for its
    // whole life; the hint is the connection's context, so the connection ends with it.
    auto showHint = [hint, &manager = s.permissions] {
        hint->setVisible(manager.state().suggestsRelaunch);
    };
    connect(&s.permissions, &PermissionsManager::changed, hint, showHint);
    showHint();
    // One permission row for each automation target the manager reports.
    for (const auto& target : s.permissions.automationTargets()) {
        permissions->addWidget(new AutomationPermissionRow(target, s.permissions, this));
    }
    if (s.calendar) permissions->addWidget(new CalendarPermissionRow(*s.calendar, this));

    auto* records = form->addSection(L("What Kelto Records"));
    stripQueries_ = new QCheckBox(L("Remove query strings from web addresses"), this);
    records->addWidget(stripQueries_);
    records->addWidget(settings::note(
        L("Addresses are saved without anything after the “?” or “#”, which often holds tokens "
          "and search terms. Applies to new activity after Kelto restarts. Kelto never records "
          "keystrokes, screenshots or page content."),
        this));
    // clicked fires only on user clicks, not on render's setChecked, so redrawing never writes the
    // preference back.
    connect(stripQueries_, &QCheckBox::clicked, &model_, &PrivacySettingsModel::setStripQueries);

    auto* keeping = form->addSection(L("Keeping Data"));
    retention_ = new QComboBox(this);
    retention_->setObjectName("retention");
    // Each item carries its day count as data; render selects by that data, not by position.
    for (auto days : kRetentionChoices) retention_->addItem(retentionTitle(days), qlonglong(days));
    settings::ignoreWheelUnlessFocused(retention_);
    auto* retentionForm = new QFormLayout;
    retentionForm->addRow(L("Keep detailed activity for"), retention_);
    keeping->addLayout(retentionForm);
    keeping->addWidget(settings::note(
        L("Older activity is removed each day. Daily totals are kept, so weekly, monthly and "
          "yearly reports still work."),
        this));
    // activated fires only for user choices, so render setting the index does not start a new
    // pick.
    connect(retention_, &QComboBox::activated, this,
            [this] { model_.chooseRetention(retention_->currentData().toLongLong()); });

    if (model_.state().hasDatabase) {
        auto* data = form->addSection(L("Your Data"));
        if (const auto& path = model_.state().databasePath) {
            auto* row = new QHBoxLayout;
            row->addWidget(kit::plainLabel(L("Database"), this));
            auto* file = new kit::ElidedLabel(Qt::ElideMiddle, this);
            file->setObjectName("databasePath");
            file->setFullText(kit::qtext(*path));
            row->addWidget(file, 1);
            data->addLayout(row);
            auto* reveal = settings::button(L("Show in File Manager"), this);
            reveal->setObjectName("revealDatabase");
            connect(reveal, &QPushButton::clicked, &model_, &PrivacySettingsModel::revealDatabase);
            data->addWidget(reveal);
            // Exists only when there is a database path; render skips it when null.
            unopenedFolder_ = new kit::UnopenedFolderLine(this);
            data->addWidget(unopenedFolder_);
        }
        if (openExport_) {
            auto* exportAll = settings::button(L("Export Everything…"), this);
            exportAll->setObjectName("exportEverything");
            connect(exportAll, &QPushButton::clicked, this, [this] {
                // A second click raises the open export dialog; an opener that returns null opens
                // nothing.
                if (export_) return export_->raise();
                export_ = openExport_(this);
                if (!export_) return;
                // Deleted on close, which nulls the QPointer so the next click opens a new dialog.
                export_->setAttribute(Qt::WA_DeleteOnClose);
                export_->setWindowModality(Qt::WindowModal);
                export_->open();
            });
            data->addWidget(exportAll);
            // Every button in dataButtons_ is enabled or disabled together by render.
            dataButtons_.push_back(exportAll);
        }
        auto* deleteRange = settings::button(L("Delete a Date Range…"), this);
        deleteRange->setObjectName("deleteRange");
        connect(deleteRange, &QPushButton::clicked, this, &PrivacySettingsView::openDeleteRange);
        data->addWidget(deleteRange);
        dataButtons_.push_back(deleteRange);
        auto* deleteAll = settings::button(L("Delete All Activity…"), this);
        deleteAll->setObjectName("deleteAll");
        connect(deleteAll, &QPushButton::clicked, this, &PrivacySettingsView::askDeleteAll);
        data->addWidget(deleteAll);
        dataButtons_.push_back(deleteAll);
        // result_ and resultError_ are created together, so render checking result_ also covers
        // resultError_.
        result_ = settings::note({}, this);
        result_->setObjectName("result");
        data->addWidget(result_);
        resultError_ = new kit::InlineError(this);
        resultError_->setObjectName("resultError");
        data->addWidget(resultError_);
    }
    form->finish();

    connect(&model_, &PrivacySettingsModel::changed, this, &PrivacySettingsView::render);
    render();
}

void PrivacySettingsView::openDeleteRange() {
    auto* database = model_.services().database;
    if (!database) return;
    // Only one sheet at a time; a second click raises it.
    if (deleteRange_) return deleteRange_->raise();
    deleteRange_ = new DeleteRangeSheet(*database, model_.services().tracking,
                                        model_.services().environment, this);
    deleteRange_->setAttribute(Qt::WA_DeleteOnClose);
    deleteRange_->setWindowModality(Qt::WindowModal);
    // Also when the sheet is closed before the deletion ends.
    deleteRange_->model().reportTo(&model_, [model = &model_](const QString& text, bool failed) {
        model->showResult(text, failed);
    });
    deleteRange_->open();
}

void PrivacySettingsView::askDeleteAll() {
    // The model's deleteAll runs only if the user confirms; it also refuses while a delete-all is
    // running.
    kit::DialogPresenter::confirm(
        this,
        {.title = L("Delete all activity?"),
         .message = L("Every recorded segment and daily total is erased from this computer. "
                      "Projects and rules are kept. This can't be undone."),
         .confirmTitle = L("Delete Everything"),
         .destructive = true},
        [this] { model_.deleteAll(); });
}

void PrivacySettingsView::render() {
    const auto& state = model_.state();
    stripQueries_->setChecked(state.stripQueries);
    {
        // Blocks the combo's signals while its index is set from the state.
        const QSignalBlocker block(retention_);
        // A pending pick wins over the stored period; findData gives -1 for a value no item holds,
        // such as 30, leaving no item selected.
        const auto shown = state.pendingRetention.value_or(state.retentionDays);
        retention_->setCurrentIndex(retention_->findData(qlonglong(shown)));
    }
    // question_ keeps render, which runs on every change, from opening a second question for the
    // same open one.
    if (state.question && !question_) {
        const auto question = *state.question;
        question_ = kit::DialogPresenter::confirm(
            this,
            {.title = L("Keep detailed activity for %@?", retentionTitle(question.days)),
             .message = L("%lld recorded segments older than this are removed now. Daily totals "
                          "are kept. This can't be undone.",
                          question.count),
             .confirmTitle = L("Remove Older Activity"),
             .destructive = true},
            [this] { model_.confirmRetention(); }, [this] { model_.cancelRetention(); });
    }
    if (unopenedFolder_) unopenedFolder_->setFolder(state.unopenedFolder);
    // Nothing exports what an erasure takes nor asks for another while it goes on.
    const bool busy = state.erasureUnderWay();
    for (QPushButton* button : dataButtons_) {
        button->setEnabled(!busy);
        button->setToolTip(busy ? L("Kelto is erasing activity you asked it to delete.")
                                : QString());
    }
    if (result_) {
        // A failure reads as one, not like a count.
        const bool failed = state.result && state.result->failed;
        // A success text goes to the note and a failure to the inline error; while busy the note
        // reads "Deleting…" even if an earlier failure is still shown below it.
        QString text = state.result && !failed ? state.result->text : QString();
        if (busy) text = L("Deleting…");
        result_->setVisible(!text.isEmpty());
        result_->setText(text);
        resultError_->setError(failed ? state.result->text : QString());
    }
}

}  // namespace kelto
