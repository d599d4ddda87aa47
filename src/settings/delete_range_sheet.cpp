/*
 * A dialog for choosing a range of days and erasing their activity, driven entirely by a
 * DeleteRangeModel it owns. The pickers and the Delete button feed the model, and every change the
 * model reports is redrawn from its state by render. Pressing Delete first makes the model count
 * what the days hold. When the count is ready, a destructive confirmation asks the user, and only
 * its acceptance starts the deletion. A successful deletion is passed on through `deleted`, and
 * then the sheet closes.
 */
#include "settings/delete_range_sheet.h"

#include <algorithm>

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/settings_form.h"
#include "shell/kit/date_picker.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

using kit::L;

}  // namespace

DeleteRangeSheet::DeleteRangeSheet(AppDatabase& database, TrackingEngine* tracking,
                                   kit::Environment environment, QWidget* parent)
    : QDialog(parent), model_(database, tracking, std::move(environment)) {
    setWindowTitle(L("Delete a Date Range"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto* title = kit::plainLabel(L("Delete a Date Range"), this);
    kit::setTextStyle(title, kit::TextStyle::title3, kit::Weight::semibold);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    from_ = kit::datePicker(model_.environment().calendar(), this);
    from_->setObjectName("from");
    to_ = kit::datePicker(model_.environment().calendar(), this);
    to_->setObjectName("to");
    form->addRow(L("From"), from_);
    form->addRow(L("To"), to_);
    layout->addLayout(form);
    layout->addWidget(settings::note(
        L("Activity recorded on these days, including both dates, is erased. This can't be "
          "undone."),
        this));
    error_ = new kit::InlineError(this);
    layout->addWidget(error_);
    progress_ = new QWidget(this);
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    progressBar_ = new QProgressBar(progress_);
    progressBar_->setTextVisible(false);
    progressText_ = new QLabel(progress_);
    progressText_->setObjectName("progress");
    kit::setTextStyle(progressText_, kit::TextStyle::callout);
    kit::setSecondary(progressText_);
    progress->addWidget(progressBar_);
    progress->addWidget(progressText_);
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(L("Cancel"), this);
    delete_ = new QPushButton(L("Delete…"), this);
    delete_->setObjectName("delete");
    // Neither button is default or auto-default, so Return does not trigger Delete or Cancel.
    for (auto* b : {cancel_, delete_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(from_, &QDateEdit::dateChanged, &model_, &DeleteRangeModel::setFrom);
    connect(to_, &QDateEdit::dateChanged, &model_, &DeleteRangeModel::setTo);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Delete does not erase anything directly; it starts the count that the confirmation needs.
    connect(delete_, &QPushButton::clicked, &model_, &DeleteRangeModel::prepareDeletion);
    connect(&model_, &DeleteRangeModel::confirmationReady, this, &DeleteRangeSheet::confirm);
    connect(&model_, &DeleteRangeModel::changed, this, &DeleteRangeSheet::render);
    // The result is emitted before accept(), so listeners receive it while the sheet is still
    // open.
    connect(&model_, &DeleteRangeModel::finished, this, [this](const QString& result) {
        emit deleted(result);
        accept();
    });
    // Fills the pickers and the progress area from the model's starting state before any signal
    // arrives.
    render();
}

void DeleteRangeSheet::confirm() {
    // The message is built from the amount the model last counted; deleteRange runs only if the
    // user confirms.
    kit::DialogPresenter::confirm(this,
                                  {.title = L("Delete this activity?"),
                                   .message = model_.confirmationMessage(),
                                   .confirmTitle = L("Delete"),
                                   .destructive = true},
                                  [this] { model_.deleteRange(); });
}

void DeleteRangeSheet::render() {
    const auto& state = model_.state();
    {
        // Without these blockers, a range change that clamps a picker's date, or the setDate calls
        // below, would emit dateChanged back into setFrom or setTo in the middle of a render.
        const QSignalBlocker blockFrom(from_);
        const QSignalBlocker blockTo(to_);
        // The ranges are set before the dates, so the state's dates already fall inside them. From
        // can go no later than To, and To stays between From and today.
        from_->setMaximumDate(state.to);
        to_->setDateRange(state.from, state.today);
        from_->setDate(state.from);
        to_->setDate(state.to);
    }
    error_->setError(kit::qtext(state.errorMessage.value_or("")));
    // While the model counts or deletes, both pickers and both buttons are disabled, so the range
    // can't change under the running work.
    const bool busy = state.counting || state.deleting;
    for (auto* w : std::initializer_list<QWidget*>{from_, to_, cancel_, delete_}) {
        w->setEnabled(!busy);
    }
    // Visibility is compared first, so the regular progress updates don't resize the sheet; it
    // only resizes when the progress area appears or disappears.
    if (progress_->isVisibleTo(this) != busy) {
        progress_->setVisible(busy);
        // The sheet's height follows its content, also once the progress goes.
        adjustSize();
    }
    // The segments > 0 check keeps the division below from dividing by zero. A failed count, which
    // leaves no amount, also falls through to the busy bar.
    if (state.deleting && state.amount && state.amount->segments > 0) {
        progressBar_->setRange(0, 1000);
        // For example, removing 150 of 600 counted segments gives 1000 * 150 / 600 = 250, a
        // quarter-full bar. Using min keeps the bar at or below 1000 if more segments are removed
        // than were counted.
        progressBar_->setValue(static_cast<int>(
            1000 * std::min(state.removed, state.amount->segments) / state.amount->segments));
        progressText_->setText(
            L("Deleted %lld of %lld segments…", state.removed, state.amount->segments));
    } else {
        // How long it takes is not known: the bar only moves.
        progressBar_->setRange(0, 0);
        progressText_->setText(state.deleting ? L("Deleting…") : L("Counting…"));
    }
}

}  // namespace kelto
