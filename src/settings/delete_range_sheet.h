#pragma once

#include <QDialog>

#include "settings/delete_range_model.h"

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kelto {

namespace kit {
class InlineError;
}

// The sheet that erases the activity of a range of days after a confirmation. It closes after
// a deletion, handing its result to `deleted`; a failure keeps it open with the error. Return
// presses no button.
class DeleteRangeSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;

    DeleteRangeSheet(AppDatabase& database, TrackingEngine* tracking,
                     kit::Environment environment = {}, QWidget* parent = nullptr);

    DeleteRangeModel& model() { return model_; }

signals:
    void deleted(const QString& result);

private:
    void render();
    void confirm();

    DeleteRangeModel model_;
    QDateEdit* from_;
    QDateEdit* to_;
    kit::InlineError* error_;
    // While the days are counted and while they are deleted: how far it is.
    QWidget* progress_;
    QProgressBar* progressBar_;
    QLabel* progressText_;
    QPushButton* cancel_;
    QPushButton* delete_;
};

}  // namespace kelto
