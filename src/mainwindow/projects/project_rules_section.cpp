/*
 * Builds the rules section of a project's detail: a header with "Add Rule", a hint shown only
 * while there are no rules, and one ProjectRuleRow per rule. render keeps the latest inputs and
 * one ProjectRuleActions per shown project, whose signals open the editor sheet, offer the
 * re-apply dialog or redraw the rows after a failed write. renderRows reuses rows by rule id,
 * moves them into the rules' order and drops rows whose rule is gone. Row callbacks look their
 * rule up by id in the current inputs when clicked, so they act on the stored rule, not on the
 * rule as it was when the row was built.
 */
#include "mainwindow/projects/project_rules_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/projects/rule_editor_sheet.h"
#include "mainwindow/projects/rule_presentation.h"
#include "shell/kit/colors.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/elided_lines_label.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {

ProjectRuleRow::ProjectRuleRow(QWidget* parent)
    : QWidget(parent),
      enabled_(new QCheckBox(this)),
      summary_(new kit::ElidedLinesLabel(2, this)),
      edit_(new QPushButton(kit::mnemonicSafe(kit::L("Edit…")), this)),
      delete_(new QToolButton(this)) {
    enabled_->setAccessibleName(kit::L("Enabled"));
    enabled_->setToolTip(kit::L("Enabled"));
    delete_->setIcon(kit::symbolIcon("trash"));
    delete_->setAutoRaise(true);
    delete_->setToolTip(kit::L("Delete"));
    delete_->setAccessibleName(kit::L("Delete"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(10);
    line->addWidget(enabled_);
    line->addWidget(summary_, 1);
    line->addWidget(edit_);
    line->addWidget(delete_);
    connect(enabled_, &QCheckBox::toggled, this, &ProjectRuleRow::toggled);
    connect(edit_, &QPushButton::clicked, this, &ProjectRuleRow::editRequested);
    connect(delete_, &QToolButton::clicked, this, &ProjectRuleRow::deleteRequested);
}

void ProjectRuleRow::render(const ProjectRule& rule, const QString& summary) {
    {
        // The blocker keeps setting the stored state from emitting toggled, which would otherwise
        // reach setEnabled as if the user had flipped the switch.
        const QSignalBlocker block(enabled_);
        enabled_->setChecked(rule.enabled);
    }
    // Two lines at most: the rest of a long rule is in the tooltip.
    summary_->setFullText(summary);
    // Both branches run on every render because a reused row can go from disabled to enabled and
    // must lose the secondary look.
    if (rule.enabled) {
        summary_->setForegroundRole(QPalette::WindowText);
    } else {
        kit::setSecondary(summary_);
    }
}

// Only the rounded background is painted here, a faded palette fill with 6-pixel corners; the
// child widgets draw themselves on top.
void ProjectRuleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, kit::faded(kit::quaternaryFill(palette()), 0.4));
}

ProjectRulesSection::ProjectRulesSection(AppDatabase& database, kit::Environment environment,
                                         PastActivityUpdates& pastActivity,
                                         ProjectRuleActions::OnError onError, QObject* owner,
                                         QWidget* parent)
    : QWidget(parent),
      database_(database),
      environment_(std::move(environment)),
      pastActivity_(pastActivity),
      onError_(std::move(onError)),
      owner_(owner),
      add_(new QPushButton(kit::symbolIcon("plus"), kit::L("Add Rule"), this)),
      empty_(kit::plainLabel(kit::L("No rules yet. Add one to assign activity to this project "
                                    "automatically, such as everything inside a folder."),
                             this)),
      rowsLayout_(new QVBoxLayout) {
    auto* header = new QHBoxLayout;
    QLabel* title = kit::plainLabel(kit::L("Rules"), this);
    kit::setTextStyle(title, kit::TextStyle::headline);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(add_);
    empty_->setWordWrap(true);
    kit::setSecondary(empty_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(empty_);
    column->addLayout(rowsLayout_);
    // Before the first render there is no actions object, so a click then does nothing.
    connect(add_, &QPushButton::clicked, this, [this] {
        if (actions_) actions_->addRule();
    });
}

ProjectRulesSection::~ProjectRulesSection() = default;

// Rows come back in layout order, which renderRows keeps equal to the rules' order; layout items
// without a row widget are skipped.
std::vector<ProjectRuleRow*> ProjectRulesSection::rows() const {
    std::vector<ProjectRuleRow*> out;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        if (auto* row = qobject_cast<ProjectRuleRow*>(rowsLayout_->itemAt(i)->widget())) {
            out.push_back(row);
        }
    }
    return out;
}

void ProjectRulesSection::render(const Inputs& inputs) {
    // A new actions object is made on the first render and whenever the project id changes;
    // resetting the unique_ptr deletes the old one, so an editor sheet or re-apply dialog holding
    // a QPointer to it then does nothing.
    if (!actions_ || inputs.project.id != inputs_.project.id) {
        actions_ = std::make_unique<ProjectRuleActions>(database_, inputs.project, environment_,
                                                        pastActivity_, onError_, owner_);
        connect(actions_.get(), &ProjectRuleActions::editRequested, this,
                &ProjectRulesSection::openEditor);
        connect(actions_.get(), &ProjectRuleActions::reapplyOffered, this,
                &ProjectRulesSection::offerReapply);
        // A failed write redraws from the stored inputs_, so a switch the user flipped goes back
        // to its stored state.
        connect(actions_.get(), &ProjectRuleActions::writeFailed, this,
                &ProjectRulesSection::renderRows);
    }
    // Stored before renderRows, which reads inputs_, and before any row callback looks a rule up
    // in it.
    inputs_ = inputs;
    renderRows();
}

void ProjectRulesSection::renderRows() {
    const Inputs& inputs = inputs_;
    empty_->setVisible(inputs.rules.empty());

    // A reused row is moved out of rows_ into kept, so whatever is left in rows_ after the loop
    // belongs to rules that no longer exist.
    std::map<std::string, ProjectRuleRow*> kept;
    for (std::size_t i = 0; i < inputs.rules.size(); ++i) {
        const ProjectRule& rule = inputs.rules[i];
        ProjectRuleRow* row;
        if (auto found = rows_.find(rule.id); found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
        } else {
            row = new ProjectRuleRow(this);
            const std::string id = rule.id;
            // Only the id is captured: the lookup runs at click time against inputs_, so a row
            // reused across renders acts on the newest version of its rule, and does nothing if
            // the rule has gone.
            auto stored = [this, id]() -> std::optional<ProjectRule> {
                for (const auto& r : inputs_.rules) {
                    if (r.id == id) return r;
                }
                return std::nullopt;
            };
            connect(row, &ProjectRuleRow::toggled, this, [this, stored](bool on) {
                if (auto r = stored()) actions_->setEnabled(*r, on);
            });
            connect(row, &ProjectRuleRow::editRequested, this, [this, stored] {
                if (auto r = stored()) openEditor(*r);
            });
            connect(row, &ProjectRuleRow::deleteRequested, this, [this, stored] {
                if (auto r = stored()) actions_->remove(*r);
            });
        }
        // A rule with no entry in conditions is summarised with an empty condition list.
        auto conditions = inputs.conditions.find(rule.id);
        row->render(rule, RulePresentation::summary(
                              rule, conditions == inputs.conditions.end() ? std::vector<RuleCondition>{}
                                                                          : conditions->second,
                              inputs.appNames, RulePresentation::Values::isolated));
        // A row is moved only when it sits at the wrong index. Example: rules [A, B] become [B,
        // A]; at i = 0, B is found at index 1, removed and inserted at 0, giving [B, A]; at i = 1,
        // A is already at 1 and stays.
        if (rowsLayout_->indexOf(row) != static_cast<int>(i)) {
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(static_cast<int>(i), row);
        }
        kept.emplace(rule.id, row);
    }
    // Rows of removed rules leave the layout and are hidden at once; deleteLater deletes each one
    // after control returns to the event loop.
    for (auto& [id, row] : rows_) {
        rowsLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_ = std::move(kept);
}

// The sheet starts from the rule's current conditions, or none. Its save callback holds a QPointer
// to the actions object, so a save that arrives after the project changed, and the actions object
// was replaced, is dropped.
void ProjectRulesSection::openEditor(const ProjectRule& rule) {
    auto conditions = inputs_.conditions.find(rule.id);
    auto* sheet = new RuleEditorSheet(
        database_, inputs_.project, rule,
        conditions == inputs_.conditions.end() ? std::vector<RuleCondition>{} : conditions->second,
        [actions = QPointer<ProjectRuleActions>(actions_.get())](
            const ProjectRule& saved, const std::vector<RuleCondition>& savedConditions) {
            if (actions) actions->save(saved, savedConditions);
        },
        environment_, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProjectRulesSection::offerReapply() {
    kit::DialogPresenter::ask(
        this,
        {.title = kit::L("Apply rules to past activity?"),
         .message = kit::L("New activity always follows the current rules. Past activity keeps "
                           "its project unless you re-check it now. Manual assignments are never "
                           "changed."),
         .choices = {kit::L("Last 7 Days"), kit::L("Last 30 Days"), kit::L("All History")},
         .cancelTitle = kit::L("Only New Activity")},
        [actions = QPointer<ProjectRuleActions>(actions_.get())](std::size_t choice) {
            // The actions object may have been replaced while the dialog was open; then the answer
            // is ignored.
            if (!actions) return;
            // Indexed in the same order as the choices above: 0 gives 7 days, 1 gives 30, 2 gives
            // none, meaning all history. Reordering one list without the other would re-apply the
            // wrong span.
            static constexpr std::optional<int> kDays[] = {7, 30, std::nullopt};
            actions->reapply(kDays[choice]);
        });
}

}  // namespace kelto
