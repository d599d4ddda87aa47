#pragma once

#include <functional>

#include "reporting/period.h"
#include "shell/kit/environment.h"

class QDialog;
class QWidget;

namespace kelto {

class AppDatabase;

// What the main window hands the export sheet when Export is pressed.
struct ExportSheetInputs {
    AppDatabase& database;
    // The window's effective selection at that moment.
    PeriodSelection selection;
    // True: the range starts on "All time" (the Privacy & Data pane's "Export Everything…").
    bool startsWithAllTime = false;
    // The clock, calendar and pool of the window that opens it.
    kit::Environment environment = {};
};

// Builds the export sheet; the window opens it window-modal and deletes it when it closes.
using ExportSheetFactory = std::function<QDialog*(const ExportSheetInputs&, QWidget* parent)>;

}  // namespace kelto
