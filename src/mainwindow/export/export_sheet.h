#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "mainwindow/export/export_sheet_model.h"
#include "mainwindow/export_sheet_slot.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kelto {

namespace kit {
class InlineError;
class Preferences;
class SegmentedControl;
}

// The export sheet: range, contents and format, the note on what the file holds, the red line
// of the last failure, Cancel and "Export…". Opened window-modal by its caller with open(); the
// main window's Export opens it on the window's selection, the Privacy & Data pane's "Export
// Everything…" with `startsWithAllTime` (the range then starts on "All time").
class ExportSheet : public QDialog {
    Q_OBJECT
public:
    // Asks where to save a file named `suggestedName` (without extension) of `format`, and
    // answers with the chosen path, or none when cancelled. Window-modal, never exec().
    using SavePanel = std::function<void(QWidget* parent, const QString& suggestedName,
                                         ExportFormat format,
                                         std::function<void(std::optional<QString> path)> done)>;

    ExportSheet(const ExportSheetInputs& inputs, kit::Preferences& preferences,
                QWidget* parent = nullptr, SavePanel savePanel = fileDialog());
    ~ExportSheet() override;

    // The main window's factory over the program's preferences (which outlive every sheet).
    static ExportSheetFactory factory(kit::Preferences& preferences);
    // The desktop's save dialog.
    static SavePanel fileDialog();

    ExportSheetModel& model() { return model_; }
    QComboBox* rangePicker() const { return range_; }
    QDateEdit* fromPicker() const { return from_; }
    QDateEdit* toPicker() const { return to_; }
    QComboBox* contentPicker() const { return content_; }
    kit::SegmentedControl* formatPicker() const { return format_; }
    QLabel* note() const { return note_; }
    kit::InlineError* error() const { return error_; }
    QPushButton* exportButton() const { return export_; }
    QProgressBar* progress() const { return progress_; }

private:
    void render();
    void askWhereToSave();

    ExportSheetModel model_;
    SavePanel savePanel_;
    QComboBox* range_;
    QLabel* fromLabel_;
    QDateEdit* from_;
    QLabel* toLabel_;
    QDateEdit* to_;
    QComboBox* content_;
    kit::SegmentedControl* format_;
    QLabel* note_;
    kit::InlineError* error_;
    QProgressBar* progress_;
    QPushButton* export_;
    std::int64_t answeredRequests_ = 0;
};

}  // namespace kelto
