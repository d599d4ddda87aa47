#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "mainwindow/projects/project_rule_actions.h"
#include "shell/kit/environment.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelto {

class AppDatabase;
class ProjectRuleRow;

namespace kit {
class ElidedLinesLabel;
}

// The last section of a project's detail: its rules, one row each with its switch, summary,
// "Edit…" and delete, and "Add Rule". A stored save or switch asks whether past activity should
// follow the rules now.
class ProjectRulesSection : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        Project project;
        std::vector<ProjectRule> rules;
        std::map<std::string, std::vector<RuleCondition>> conditions;
        std::map<std::string, std::string> appNames;
        bool operator==(const Inputs&) const = default;
    };

    // `owner` outlives the detail (the projects screen): a re-apply's failure reports to it.
    ProjectRulesSection(AppDatabase& database, kit::Environment environment,
                        PastActivityUpdates& pastActivity, ProjectRuleActions::OnError onError,
                        QObject* owner, QWidget* parent = nullptr);
    ~ProjectRulesSection() override;

    void render(const Inputs& inputs);

    QPushButton* addButton() const { return add_; }
    QLabel* emptyText() const { return empty_; }
    std::vector<ProjectRuleRow*> rows() const;
    ProjectRuleActions* actions() const { return actions_.get(); }

private:
    void renderRows();
    void openEditor(const ProjectRule& rule);
    void offerReapply();

    AppDatabase& database_;
    kit::Environment environment_;
    PastActivityUpdates& pastActivity_;
    ProjectRuleActions::OnError onError_;
    QObject* owner_;
    std::unique_ptr<ProjectRuleActions> actions_;
    Inputs inputs_;
    QPushButton* add_;
    QLabel* empty_;
    QVBoxLayout* rowsLayout_;
    std::map<std::string, ProjectRuleRow*> rows_;
};

// One rule: switch, summary (two lines at most), "Edit…" and delete.
class ProjectRuleRow : public QWidget {
    Q_OBJECT

public:
    explicit ProjectRuleRow(QWidget* parent = nullptr);
    void render(const ProjectRule& rule, const QString& summary);

    QCheckBox* enabledSwitch() const { return enabled_; }
    QPushButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    kit::ElidedLinesLabel* summary() const { return summary_; }

signals:
    void toggled(bool enabled);
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCheckBox* enabled_;
    kit::ElidedLinesLabel* summary_;
    QPushButton* edit_;
    QToolButton* delete_;
};

}  // namespace kelto
