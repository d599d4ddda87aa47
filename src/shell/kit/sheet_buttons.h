#pragma once

#include <QMargins>
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace kelto::kit {

// The bottom row of every sheet: a flexible space, "Cancel" (Escape, closes the sheet
// without a word) and the sheet's action (Return). Returns the action button, which the sheet
// connects and enables.
QPushButton* addSheetButtons(QDialog* sheet, QBoxLayout* layout, const QString& actionTitle,
                             const QMargins& margins = {});

}  // namespace kelto::kit
