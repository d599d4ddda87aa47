#include "app/finishing_erasure_window.h"

#include <QVBoxLayout>

#include "shell/kit/busy_indicator.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/localization.h"

namespace kelto {

using kit::L;

FinishingErasureWindow::FinishingErasureWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("finishingErasure");
    setWindowTitle(L("Kelto"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(12);
    column->addWidget(new kit::ContentUnavailable(
        L("Finishing the erasure you asked for…"), "trash",
        L("Kelto stopped before it had erased all of the activity you chose. It goes on now, "
          "and the window opens as soon as it is done."),
        this));
    auto* busy = new kit::BusyIndicator(kit::BusyIndicator::Size::regular, this);
    busy->setAccessibleName(L("Erasing"));
    column->addWidget(busy, 0, Qt::AlignHCenter);
    setMinimumWidth(420);
}

}  // namespace kelto
