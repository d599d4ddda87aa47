/*
 * Edits one rule condition as a row of pickers and a value field, with two caption lines below for
 * a pattern's check. The editor pushes its draft in through setInputs, which sets every control
 * with signals blocked. setInputs rebuilds the operator and app lists only when what they list has
 * changed. Each user change copies the draft, alters one part and sends the copy out through edit,
 * which emits edited unless setInputs is running. Folders are chosen through a replaceable
 * chooser, by default a window-modal directory dialog.
 */
#include "mainwindow/projects/condition_row.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/portable_path.h"
#include "mainwindow/projects/rule_presentation.h"
#include "shell/kit/colors.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// The least width of the field and operator pickers, in pixels.
constexpr int kPickerWidth = 150;

// open() returns at once and the dialog deletes itself on close; chosen runs only for a non-empty
// path, so cancelling calls nothing.
void chooseFolderWithDialog(QWidget* parent, std::function<void(QString)> chosen) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, kit::L("Choose"));
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog is the connection's context, so the callback is dropped together with the dialog.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) {
                         if (!path.isEmpty()) chosen(path);
                     });
    dialog->open();
}

// Fields whose value is a folder path; only these show the Choose button.
bool isPathField(RuleField field) {
    return field == RuleField::path || field == RuleField::folderRoot;
}

}  // namespace

ConditionRow::ConditionRow(QWidget* parent)
    : QWidget(parent),
      chooseFolder_(chooseFolderWithDialog),
      field_(new QComboBox(this)),
      negate_(new QCheckBox(kit::L("not"), this)),
      operator_(new QComboBox(this)),
      app_(new QComboBox(this)),
      value_(new QLineEdit(this)),
      choose_(new QPushButton(kit::mnemonicSafe(kit::L("Choose…")), this)),
      remove_(new QToolButton(this)),
      error_(kit::plainLabel({}, this)),
      slow_(kit::plainLabel(kit::L("This pattern is too slow to match reliably."), this)) {
    // Each item's data holds the field as an int; the activated handler reads it back, and
    // setInputs finds it with findData.
    for (RuleField field : RulePresentation::editableFields) {
        field_->addItem(RulePresentation::title(field), static_cast<int>(field));
    }
    // Every row's pickers are as wide as their longest choice in this font, so rows align
    // and no choice is cut.
    field_->setFixedWidth(std::max(kPickerWidth, field_->sizeHint().width()));
    field_->setAccessibleName(kit::L("Field"));
    // The operator picker is filled with every operator title of every field only so its widest
    // title can be measured; it is emptied after its width is fixed.
    for (RuleField field : RulePresentation::editableFields) {
        for (RuleOperator op : RulePresentation::operators(field)) {
            operator_->addItem(RulePresentation::title(op, field));
        }
    }
    operator_->setFixedWidth(std::max(kPickerWidth, operator_->sizeHint().width()));
    // Emptied here so the first setInputs fills it: operatorsField_ starts empty and so differs
    // from any field.
    operator_->clear();
    operator_->setAccessibleName(kit::L("Operator"));
    app_->setAccessibleName(kit::L("App"));
    negate_->setToolTip(kit::L("Match when this condition is not true"));
    remove_->setIcon(kit::symbolIcon("minus.circle"));
    remove_->setAutoRaise(true);
    remove_->setToolTip(kit::L("Remove"));
    remove_->setAccessibleName(kit::L("Remove"));
    kit::setTextStyle(error_, kit::TextStyle::caption);
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, kit::namedColor(kit::NamedColor::red, red));
    error_->setPalette(red);
    error_->setWordWrap(true);
    error_->hide();
    // A warning, not an error: such a rule may be saved, and matches what it has time for.
    kit::setTextStyle(slow_, kit::TextStyle::caption);
    kit::setSecondary(slow_);
    slow_->setWordWrap(true);
    slow_->hide();

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(field_);
    line->addWidget(negate_);
    line->addWidget(operator_);
    line->addWidget(app_, 1);
    line->addWidget(value_, 1);
    // The negative spacing pulls the Choose button closer to the value field than the row's usual
    // 8-pixel gap.
    line->addSpacing(-4);
    line->addWidget(choose_);
    line->addWidget(remove_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(line);
    column->addWidget(error_);
    column->addWidget(slow_);

    // A new field goes through withField on the current draft, not a plain assignment like the
    // other parts.
    connect(field_, &QComboBox::activated, this, [this](int index) {
        edit(withField(draft_, static_cast<RuleField>(field_->itemData(index).toInt())));
    });
    // toggled also fires on setChecked, so the blocker in setInputs and the rendering_ check keep
    // a redraw from coming back as an edit.
    connect(negate_, &QCheckBox::toggled, this, [this](bool on) {
        DraftCondition next = draft_;
        next.negate = on;
        edit(std::move(next));
    });
    // activated fires only for user choices, so the setCurrentIndex calls in setInputs do not
    // reach this handler.
    connect(operator_, &QComboBox::activated, this, [this](int index) {
        DraftCondition next = draft_;
        next.op = static_cast<RuleOperator>(operator_->itemData(index).toInt());
        edit(std::move(next));
    });
    // The app id comes from the item data; the "Choose an app" item carries an empty string, so
    // picking it clears the value.
    connect(app_, &QComboBox::activated, this, [this](int index) {
        DraftCondition next = draft_;
        next.value = app_->itemData(index).toString().toStdString();
        edit(std::move(next));
    });
    // textEdited fires only for typing, not for setText in setInputs, so a redraw does not echo
    // back as an edit.
    connect(value_, &QLineEdit::textEdited, this, [this](const QString& text) {
        DraftCondition next = draft_;
        next.value = text.toStdString();
        edit(std::move(next));
    });
    connect(choose_, &QPushButton::clicked, this, [this] {
        // The QPointer covers a row destroyed while the dialog is open: the callback then does
        // nothing.
        chooseFolder_(this, [self = QPointer(this)](const QString& path) {
            if (!self) return;
            DraftCondition next = self->draft_;
            // The chosen path is cleaned and then made portable against the home directory before
            // it is stored as the value.
            next.value = PortablePath::portable(QDir::cleanPath(path).toStdString(),
                                                QDir::homePath().toStdString());
            self->edit(std::move(next));
        });
    });
    connect(remove_, &QToolButton::clicked, this, &ConditionRow::removeRequested);
}

void ConditionRow::setInputs(const DraftCondition& draft, const std::vector<TrackedApp>& apps,
                             bool canRemove, const PatternNote* pattern) {
    // draft_ is set before anything else, so a handler that fires later builds on this draft.
    draft_ = draft;
    rendering_ = true;
    const QSignalBlocker blockField(field_), blockNegate(negate_), blockOperator(operator_),
        blockApp(app_), blockValue(value_);

    // findData returns -1 for a field that is not in the list, and setCurrentIndex(-1) leaves the
    // picker with no selection.
    field_->setCurrentIndex(field_->findData(static_cast<int>(draft.field)));
    negate_->setChecked(draft.negate);

    // The editor shows its rows again on every keystroke: the pickers' lists are made anew only
    // when what they list changed.
    if (operatorsField_ != draft.field) {
        operatorsField_ = draft.field;
        operator_->clear();
        for (RuleOperator op : RulePresentation::operators(draft.field)) {
            operator_->addItem(RulePresentation::title(op, draft.field), static_cast<int>(op));
        }
    }
    // An operator that does not belong to the field is not found either, so the operator picker
    // then shows nothing selected.
    operator_->setCurrentIndex(operator_->findData(static_cast<int>(draft.op)));

    const bool isApp = draft.field == RuleField::app;
    app_->setVisible(isApp);
    value_->setVisible(!isApp);
    choose_->setVisible(isPathField(draft.field));
    // The value counts as well as the apps, because an id that is not tracked gets an item of its
    // own.
    if (isApp && (apps != listedApps_ || draft.value != listedValue_)) {
        listedApps_ = apps;
        listedValue_ = draft.value;
        app_->clear();
        app_->addItem(kit::L("Choose an app"), QString());
        bool known = false;
        for (const auto& app : apps) {
            app_->addItem(kit::qtext(app.name), kit::qtext(app.id));
            known = known || app.id == draft.value;
        }
        // An id missing from the tracked apps is listed with the id as its text, so the stored
        // value is still shown and is not lost.
        if (!draft.value.empty() && !known) {
            app_->addItem(kit::qtext(draft.value), kit::qtext(draft.value));
        }
        // std::max keeps "Choose an app" at index 0 selected when no item matches the value.
        app_->setCurrentIndex(std::max(0, app_->findData(kit::qtext(draft.value))));
    } else if (!isApp) {
        QString text = kit::qtext(draft.value);
        // Setting only on a change keeps the cursor position and undo history while the user
        // types, since setText resets both.
        if (value_->text() != text) value_->setText(text);
        value_->setPlaceholderText(RulePresentation::placeholder(draft.field));
    }
    remove_->setEnabled(canRemove);

    // A check of an earlier pattern stays until the newest one's is in, so the lines do not
    // blink at each keystroke; none is shown once the draft has no pattern.
    const PatternNote* shown = checkedPattern(draft) ? pattern : nullptr;
    const bool failed = shown && shown->check.error;
    error_->setVisible(failed);
    const QString errorText = failed ? kit::qtext(*shown->check.error) : QString();
    // Comparing first leaves the label alone when its text is already right.
    if (error_->text() != errorText) kit::setPlainText(error_, errorText);
    slow_->setVisible(shown && shown->check.slow);
    rendering_ = false;
}

// Edits that arrive while setInputs is drawing are dropped. draft_ is updated so that a second
// change before the next setInputs builds on the first one.
void ConditionRow::edit(DraftCondition draft) {
    if (rendering_) return;
    draft_ = draft;
    emit edited(draft);
}

}  // namespace kelto
