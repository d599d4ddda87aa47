// The rule editor over the three-year data set: from opening with twenty conditions to the
// preview of the last 30 days for the last of twenty keystrokes typed 50 ms apart. The GUI
// thread's stalls while typing are what the runner reports.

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

const Registrar typing("rules-preview-typing", [](Run& run) {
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
    auto typed = std::make_shared<int>(0);
    auto* keys = new QTimer(sheet);
    keys->setInterval(50);
    QObject::connect(keys, &QTimer::timeout, sheet, [sheet, keys, typed] {
        QLineEdit* field = sheet->rows().front()->valueField();
        field->setText(field->text() + QChar(u'a' + *typed % 26));
        emit field->textEdited(field->text());
        if (++*typed == 20) keys->stop();
    });
    // Typing starts once the recent activity is read; done when the last keystroke's preview
    // has arrived (an unchanged preview announces nothing, so it is looked for).
    QObject::connect(&sheet->model(), &RuleEditorModel::changed, sheet, [sheet, keys, typed] {
        if (!sheet->model().state().apps.empty() && *typed == 0 && !keys->isActive()) {
            keys->start();
        }
    });
    auto* done = new QTimer(sheet);
    done->setInterval(10);
    QObject::connect(done, &QTimer::timeout, sheet, [sheet, typed, &run] {
        if (*typed == 20 && sheet->model().previewSettled()) run.complete();
    });
    done->start();
});

}  // namespace
}  // namespace kelto::uibench
