#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "settings/delete_range_sheet.h"
#include "settings/privacy_settings_model.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QMessageBox;
class QPushButton;

namespace kelto {

namespace kit {
class InlineError;
class UnopenedFolderLine;
}

// The Privacy & Data tab.
class PrivacySettingsView : public QWidget {
    Q_OBJECT
public:
    // Opens the export sheet on all time over `parent`; none leaves "Export Everything…" out.
    using ExportOpener = std::function<QDialog*(QWidget* parent)>;

    PrivacySettingsView(SettingsServices services, ExportOpener openExport,
                        QWidget* parent = nullptr);

    PrivacySettingsModel& model() { return model_; }
    // The open delete range sheet, if any.
    DeleteRangeSheet* deleteRangeSheet() const { return deleteRange_; }

private:
    void render();
    void openDeleteRange();
    void askDeleteAll();

    PrivacySettingsModel model_;
    ExportOpener openExport_;
    QCheckBox* stripQueries_;
    QComboBox* retention_;
    // Export Everything, Delete a Date Range, Delete All: none while an erasure is under way.
    std::vector<QPushButton*> dataButtons_;
    QLabel* result_ = nullptr;
    kit::InlineError* resultError_ = nullptr;
    kit::UnopenedFolderLine* unopenedFolder_ = nullptr;
    QPointer<DeleteRangeSheet> deleteRange_;
    QPointer<QDialog> export_;
    QPointer<QMessageBox> question_;
};

}  // namespace kelto
