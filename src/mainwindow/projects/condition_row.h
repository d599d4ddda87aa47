#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tracked_app.h"
#include "mainwindow/projects/rule_draft.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelto {

// One condition of the rule editor: field, "not", operator and value, the remove button, the
// line that says why a pattern does not compile and the one that says it is too slow. It keeps
// nothing of its own: each edit goes out as the whole edited draft, and `setInputs` shows what
// the editor holds, the pattern's check included (none while the pattern has had none).
class ConditionRow : public QWidget {
    Q_OBJECT

public:
    // Asks the user for a folder and hands its path on (not at all when cancelled).
    using FolderChooser = std::function<void(QWidget* parent, std::function<void(QString)> chosen)>;

    explicit ConditionRow(QWidget* parent = nullptr);

    void setInputs(const DraftCondition& draft, const std::vector<TrackedApp>& apps,
                   bool canRemove, const PatternNote* pattern = nullptr);
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    QComboBox* fieldPicker() const { return field_; }
    QComboBox* operatorPicker() const { return operator_; }
    QComboBox* appPicker() const { return app_; }
    QLineEdit* valueField() const { return value_; }
    QPushButton* chooseButton() const { return choose_; }
    QCheckBox* negation() const { return negate_; }
    QToolButton* removeButton() const { return remove_; }
    QLabel* errorLine() const { return error_; }
    QLabel* slowLine() const { return slow_; }

signals:
    void edited(const DraftCondition& draft);
    void removeRequested();

private:
    void edit(DraftCondition draft);

    DraftCondition draft_;
    // What the operator and app lists and the error line were last made for.
    std::optional<RuleField> operatorsField_;
    std::vector<TrackedApp> listedApps_;
    std::string listedValue_;
    FolderChooser chooseFolder_;
    bool rendering_ = false;
    QComboBox* field_;
    QCheckBox* negate_;
    QComboBox* operator_;
    QComboBox* app_;
    QLineEdit* value_;
    QPushButton* choose_;
    QToolButton* remove_;
    QLabel* error_;
    QLabel* slow_;
};

}  // namespace kelto
