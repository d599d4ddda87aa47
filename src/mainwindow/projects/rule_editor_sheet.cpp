/*
 * Lays out the rule editor as a modal dialog: a header sentence with the project's color dot, its
 * name and the all/any choice, one ConditionRow per draft, a preview box and the sheet's buttons.
 * Widgets hand each edit straight to the RuleEditorModel it owns; the model's `changed` signal
 * calls render, which brings every widget back in line with the model's state. Rows are reused by
 * draft id and reordered in place instead of being rebuilt. Save hands the model's result to the
 * callback only while the state is valid and then closes the dialog.
 */
#include "mainwindow/projects/rule_editor_sheet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "mainwindow/projects/condition_row.h"
#include "mainwindow/projects/rule_editor_model.h"
#include "mainwindow/projects/rule_preview.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/colors.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/sheet_buttons.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

constexpr int kWidth = 720;
// The number of example labels made; examples past this count are not shown.
constexpr int kExamples = 5;
constexpr int kNameLimit = 200;
// Width in pixels the project name is elided to.
constexpr int kNameWidth = 260;

QLabel* secondaryCaption(QWidget* parent) {
    // Preview lines in caption style and secondary color, shared by three of the labels.
    QLabel* label = kit::plainLabel({}, parent);
    kit::setTextStyle(label, kit::TextStyle::caption);
    kit::setSecondary(label);
    return label;
}

}  // namespace

RuleEditorSheet::RuleEditorSheet(AppDatabase& database, const Project& project,
                                 const ProjectRule& rule,
                                 const std::vector<RuleCondition>& conditions, OnSave onSave,
                                 kit::Environment environment, QWidget* parent)
    : QDialog(parent),
      model_(std::make_unique<RuleEditorModel>(database, project, rule, conditions,
                                               std::move(environment))),
      onSave_(std::move(onSave)),
      match_(new QComboBox(this)),
      rowsLayout_(new QVBoxLayout),
      add_(new QPushButton(kit::symbolIcon("plus"), kit::L("Add Condition"), this)),
      mainLine_(kit::plainLabel({}, this)),
      elsewhere_(secondaryCaption(this)),
      undecided_(secondaryCaption(this)),
      calendarNote_(secondaryCaption(this)),
      save_(nullptr) {
    setWindowTitle(kit::L("Rule"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(kit::plainLabel(kit::L("Assign activity to"), this));
    auto* dot = new QLabel(this);
    // Gray is used when the project's color text gives no color.
    QColor color = kit::colorFromHex(project.colorHex, kit::namedColor(kit::NamedColor::gray));
    // Drawn at the screen's pixel ratio so the 10-point dot stays sharp on high-density displays.
    QPixmap pixmap(10 * devicePixelRatio(), 10 * devicePixelRatio());
    pixmap.setDevicePixelRatio(devicePixelRatio());
    pixmap.fill(Qt::transparent);
    {
        // The painter is closed by the end of this block, before the pixmap is handed to the
        // label.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, 10, 10));
    }
    dot->setPixmap(pixmap);
    header->addWidget(dot);
    // A long name is cut to leave the sentence around it in view.
    QLabel* name = kit::plainLabel({}, this);
    kit::setTextStyle(name, kit::TextStyle::body, kit::Weight::semibold);
    // The tooltip holds the text before eliding, so a cut name can still be read in full.
    const QString fullName = kit::isolated(project.name, kNameLimit);
    kit::setPlainText(name, name->fontMetrics().elidedText(fullName, Qt::ElideRight, kNameWidth));
    kit::setPlainToolTip(name, fullName);
    header->addWidget(name);
    header->addWidget(kit::plainLabel(kit::L("when"), this));
    // Each item carries its match mode as an int, read back when the user picks one and looked up
    // by render.
    match_->addItem(kit::L("all"), static_cast<int>(RuleMatchMode::all));
    match_->addItem(kit::L("any"), static_cast<int>(RuleMatchMode::any));
    match_->setAccessibleName(kit::L("Match"));
    match_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    header->addWidget(match_);
    header->addWidget(kit::plainLabel(kit::L("of these are true:"), this));
    header->addStretch(1);

    rowsLayout_->setSpacing(8);
    auto* conditionsColumn = new QVBoxLayout;
    conditionsColumn->setSpacing(8);
    conditionsColumn->addLayout(rowsLayout_);
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(add_);
    addLine->addStretch(1);
    conditionsColumn->addLayout(addLine);

    auto* preview = new QGroupBox(kit::L("Preview"), this);
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setSpacing(6);
    kit::setTextStyle(mainLine_, kit::TextStyle::body, kit::Weight::medium);
    mainLine_->setWordWrap(true);
    previewColumn->addWidget(mainLine_);
    elsewhere_->setWordWrap(true);
    previewColumn->addWidget(elsewhere_);
    undecided_->setWordWrap(true);
    previewColumn->addWidget(undecided_);
    // A fixed set of labels made once; render only fills, shows and hides them.
    for (int i = 0; i < kExamples; ++i) {
        auto* example = new kit::ElidedLabel(Qt::ElideMiddle, preview);
        kit::setTextStyle(example, kit::TextStyle::caption);
        kit::setSecondary(example);
        examples_.push_back(example);
        previewColumn->addWidget(example);
    }
    calendarNote_->setWordWrap(true);
    previewColumn->addWidget(calendarNote_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(conditionsColumn);
    column->addWidget(preview);
    save_ = kit::addSheetButtons(this, column, kit::L("Save Rule"));

    // `activated` fires only for the user's choice, so render setting the index does not echo back
    // into the model.
    connect(match_, &QComboBox::activated, this, [this](int index) {
        model_->setMatchMode(static_cast<RuleMatchMode>(match_->itemData(index).toInt()));
    });
    connect(add_, &QPushButton::clicked, model_.get(), &RuleEditorModel::addCondition);
    connect(save_, &QPushButton::clicked, this, [this] {
        // Save does nothing unless the model's state is valid.
        if (!model_->state().valid) return;
        auto [rule, conditions] = model_->result();
        // The callback is optional; the dialog closes either way.
        if (onSave_) onSave_(rule, conditions);
        accept();
    });
    // Connected before the first render and load, so load's result re-renders the sheet.
    connect(model_.get(), &RuleEditorModel::changed, this, &RuleEditorSheet::render);
    render();
    // The first render above shows the checking line until this read and the first preview come
    // in.
    model_->load();
}

RuleEditorSheet::~RuleEditorSheet() = default;

std::vector<ConditionRow*> RuleEditorSheet::rows() const {
    std::vector<ConditionRow*> out;
    // Rows in layout order; the layout's other items are skipped.
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        if (auto* row = qobject_cast<ConditionRow*>(rowsLayout_->itemAt(i)->widget())) {
            out.push_back(row);
        }
    }
    return out;
}

void RuleEditorSheet::render() {
    const auto& state = model_->state();
    {
        // No signals from the combo while its index follows the state.
        const QSignalBlocker block(match_);
        match_->setCurrentIndex(match_->findData(static_cast<int>(state.matchMode)));
    }

    // Rows are kept by draft id, so the one being typed in keeps its focus and cursor.
    std::map<std::string, ConditionRow*> kept;
    for (const auto& draft : state.drafts) {
        ConditionRow* row;
        if (auto found = rows_.find(draft.id); found != rows_.end()) {
            row = found->second;
            // Moving a reused row out of rows_ leaves only the rows of drafts that are gone.
            rows_.erase(found);
        } else {
            // The remove request captures the draft id, so the model removes the right draft even
            // after rows move.
            row = new ConditionRow(this);
            connect(row, &ConditionRow::edited, model_.get(), &RuleEditorModel::setDraft);
            connect(row, &ConditionRow::removeRequested, this,
                    [this, id = draft.id] { model_->removeCondition(id); });
        }
        auto pattern = state.patterns.find(draft.id);
        row->setInputs(draft, state.apps, state.canRemove,
                       pattern != state.patterns.end() ? &pattern->second : nullptr);
        kept.emplace(draft.id, row);
    }
    for (auto& [id, row] : rows_) {
        rowsLayout_->removeWidget(row);
        row->hide();
        // Deleted later, so a row whose own remove button led here is not destroyed inside its own
        // signal.
        row->deleteLater();
    }
    rows_ = std::move(kept);
    for (std::size_t i = 0; i < state.drafts.size(); ++i) {
        ConditionRow* row = rows_.at(state.drafts[i].id);
        // Drafts [A, C] after B was removed: A stays at 0, C moves from 2 to 1 once B's row is
        // gone.
        if (rowsLayout_->indexOf(row) != static_cast<int>(i)) {
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(static_cast<int>(i), row);
        }
    }

    if (!state.preview) {
        kit::setPlainText(mainLine_, RulePreviewText::checking());
        // The checking line stays in the secondary color until a first preview arrives.
        kit::setSecondary(mainLine_);
    } else {
        kit::setPlainText(mainLine_, RulePreviewText::mainLine(*state.preview));
        mainLine_->setForegroundRole(QPalette::WindowText);
    }
    auto elsewhere = state.preview ? RulePreviewText::elsewhereLine(*state.preview) : std::nullopt;
    elsewhere_->setVisible(elsewhere.has_value());
    kit::setPlainText(elsewhere_, elsewhere.value_or(QString()));
    auto undecided = state.preview ? RulePreviewText::undecidedLine(*state.preview) : std::nullopt;
    undecided_->setVisible(undecided.has_value());
    kit::setPlainText(undecided_, undecided.value_or(QString()));
    for (std::size_t i = 0; i < examples_.size(); ++i) {
        // With two examples, labels 0 and 1 show them and labels 2 to 4 are hidden.
        const bool shown = state.preview && i < state.preview->examples.size();
        examples_[i]->setVisible(shown);
        examples_[i]->setFullText(shown ? kit::qtext(state.preview->examples[i]) : QString());
    }
    // Built from the drafts, not the preview, so it can show before any preview arrives.
    auto note = RulePreviewText::calendarNote(state.drafts);
    calendarNote_->setVisible(note.has_value());
    kit::setPlainText(calendarNote_, note.value_or(QString()));
    save_->setEnabled(state.valid);
    // The sheet's width is fixed, so its wrapped lines need the height that width gives them; a
    // top-level layout's minimum size leaves that out, and the lines would overlap.
    if (const int wanted = layout()->totalHeightForWidth(width()); wanted > height()) {
        // Only ever grows; the height is not reduced when the content gets shorter.
        resize(width(), wanted);
    }
}

}  // namespace kelto
