/*
 * Appends a right-aligned Cancel and action row to a sheet's layout; Cancel rejects the sheet, and
 * the action button is returned unconnected for the caller to wire.
 */
#include "shell/kit/sheet_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "shell/kit/localization.h"

namespace kelto::kit {

QPushButton* addSheetButtons(QDialog* sheet, QBoxLayout* layout, const QString& actionTitle,
                             const QMargins& margins) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(margins);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L("Cancel"), sheet);
    auto* action = new QPushButton(actionTitle, sheet);
    // As the default button, it is the one Return presses in the dialog.
    action->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(action);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return action;
}

}  // namespace kelto::kit
