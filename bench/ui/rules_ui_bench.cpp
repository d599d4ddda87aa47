// The rule editor with twenty conditions over the three-year data set: its opening, and one
// preview of the last 30 days after a burst of typing.

#include <QLineEdit>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "core/uuid_v7.h"
#include "mainwindow/projects/condition_row.h"
#include "mainwindow/projects/rule_editor_model.h"
#include "mainwindow/projects/rule_editor_sheet.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

std::vector<RuleCondition> twentyConditions() {
    std::vector<RuleCondition> out;
    const RuleField fields[] = {RuleField::path, RuleField::domain, RuleField::windowTitle,
                                RuleField::url};
    for (int i = 0; i < 20; ++i) {
        RuleCondition c;
        c.id = "bench-condition-" + std::to_string(i);
        c.field = fields[i % 4];
        c.op = c.field == RuleField::windowTitle ? RuleOperator::matchesRegex
                                                 : RuleOperator::contains;
        c.value = c.op == RuleOperator::matchesRegex ? "(release|review) " + std::to_string(i)
                                                     : "src/project" + std::to_string(i);
        out.push_back(std::move(c));
    }
    return out;
}

// The editor of a new rule of the bench project with the twenty conditions, shown.
RuleEditorSheet* openSheet(Run& run) {
    auto& c = run.context();
    Project project;
    project.id = "bench-project";
    project.name = "Bench";
    ProjectRule rule;
    rule.id = KeltoID::make(c.now);
    rule.projectID = project.id;
    rule.matchMode = RuleMatchMode::any;
    auto* sheet = run.keep(std::make_unique<RuleEditorSheet>(
        c.database, project, rule, twentyConditions(),
        [](const ProjectRule&, const std::vector<RuleCondition>&) {}, c.environment()));
    sheet->show();
    return sheet;
}

// From the sheet's construction to the first preview shown; the stall is the construction's.
const Registrar opening("rules-editor-open", [](Run& run) {
    RuleEditorSheet* sheet = openSheet(run);
    QObject::connect(&sheet->model(), &RuleEditorModel::previewDelivered, sheet, [sheet, &run] {
        if (!sheet->model().state().apps.empty() && sheet->model().previewSettled()) {
            run.complete();
        }
    });
});

// Once the first preview is shown, twenty keystrokes 50 ms apart; the time is the last
// keystroke's preview run, from its start after the pause to its result shown, and the stall
// is the typing's.
const Registrar typing("rules-preview-typing", [](Run& run) {
    RuleEditorSheet* sheet = openSheet(run);
    auto typed = std::make_shared<int>(0);
    auto* keys = new QTimer(sheet);
    keys->setInterval(50);
    QObject::connect(keys, &QTimer::timeout, sheet, [sheet, keys, typed] {
        QLineEdit* field = sheet->rows().front()->valueField();
        field->setText(field->text() + QChar(u'a' + *typed % 26));
        emit field->textEdited(field->text());
        if (++*typed == 20) keys->stop();
    });
    RuleEditorModel* model = &sheet->model();
    QObject::connect(model, &RuleEditorModel::previewStarted, sheet, [typed, &run] {
        if (*typed == 20) run.measureTimeFromNow();
    });
    QObject::connect(model, &RuleEditorModel::previewDelivered, sheet, [model, keys, typed, &run] {
        if (*typed == 20 && model->previewSettled()) {
            run.complete();
        } else if (*typed == 0 && !keys->isActive() && !model->state().apps.empty()) {
            run.measureStallsFromNow();
            keys->start();
        }
    });
});

}  // namespace
}  // namespace kelto::uibench
