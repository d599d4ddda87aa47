#pragma once

#include <QDialog>

#include <memory>

#include "shell/kit/environment.h"

class QListView;
class QPushButton;

namespace kelto {

class AppDatabase;
class RuleOrderListModel;
class RuleOrderModel;

// Every rule of every project in the order they are checked; a row dragged (or moved with
// Alt+Up and Alt+Down) to another place is moved through the store, and the list shows the new
// order once the store has it.
class RuleOrderSheet : public QDialog {
    Q_OBJECT

public:
    RuleOrderSheet(AppDatabase& database, kit::Environment environment, QWidget* parent = nullptr);
    ~RuleOrderSheet() override;

    RuleOrderModel& model() { return *model_; }
    QListView* list() const { return list_; }
    RuleOrderListModel* listModel() const { return rows_; }

private:
    void render();

    std::unique_ptr<RuleOrderModel> model_;
    RuleOrderListModel* rows_;
    QListView* list_;
    bool alertShown_ = false;
};

}  // namespace kelto
