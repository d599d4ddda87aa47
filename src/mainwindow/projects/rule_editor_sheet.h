#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "shell/kit/environment.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelto {

class AppDatabase;
class ConditionRow;
class RuleEditorModel;
namespace kit {
class ElidedLabel;
}

// The sheet in which one rule's match mode and conditions are edited, with the preview of what
// it matches. It writes nothing: "Save Rule" hands the rule and its conditions to `onSave` and
// closes; Cancel and Escape close with nothing handed over.
class RuleEditorSheet : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<void(const ProjectRule&, const std::vector<RuleCondition>&)>;

    RuleEditorSheet(AppDatabase& database, const Project& project, const ProjectRule& rule,
                    const std::vector<RuleCondition>& conditions, OnSave onSave,
                    kit::Environment environment, QWidget* parent = nullptr);
    ~RuleEditorSheet() override;

    RuleEditorModel& model() { return *model_; }
    std::vector<ConditionRow*> rows() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* addButton() const { return add_; }
    QComboBox* matchPicker() const { return match_; }
    QLabel* previewLine() const { return mainLine_; }

private:
    void render();

    std::unique_ptr<RuleEditorModel> model_;
    OnSave onSave_;
    QComboBox* match_;
    QVBoxLayout* rowsLayout_;
    std::map<std::string, ConditionRow*> rows_;
    QPushButton* add_;
    QLabel* mainLine_;
    QLabel* elsewhere_;
    QLabel* undecided_;
    std::vector<kit::ElidedLabel*> examples_;
    QLabel* calendarNote_;
    QPushButton* save_;
};

}  // namespace kelto
