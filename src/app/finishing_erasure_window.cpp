/*
 * Builds the column shown while an erasure runs. It holds a message whose wording depends on
 * whether an earlier run left the erasure unfinished, a line shown only while the erasure waits
 * for another program's lock, a busy indicator and a count line. The wait line follows the shared
 * Erasures object's changed signal. The count and the indicator's accessible description follow an
 * ErasureProgressModel that the window owns.
 */
#include "app/finishing_erasure_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "settings/delete_range_task.h"
#include "settings/erasure_progress_model.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/localization.h"
#include "shell/kit/text_style.h"

namespace kelto {

using kit::L;

FinishingErasureWindow::FinishingErasureWindow(AppDatabase& database, Erasure erasure,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName("finishingErasure");
    setWindowTitle(L("Kelto"));
    // Closing frees the window together with its children, the progress model among them.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(12);
    const bool leftByAnEarlierRun = erasure == Erasure::leftByAnEarlierRun;
    column->addWidget(
        new kit::ContentUnavailable(
            leftByAnEarlierRun ? L("Finishing the erasure you asked for…")
                               : L("Erasing the activity you chose…"),
            "trash",
            leftByAnEarlierRun
                ? L("Kelto stopped before it had erased all of the activity you chose. It goes "
                    "on now, and the window opens as soon as it is done.")
                : L("The window opens again as soon as it is done."),
            this));
    // Another program (a backup, a sync tool) holds the database: nothing moves until it lets go.
    auto* wait = new QLabel(
        L("Another program is using the database. Kelto goes on as soon as it lets go."), this);
    wait->setObjectName("erasureWait");
    wait->setTextFormat(Qt::PlainText);
    wait->setWordWrap(true);
    wait->setAlignment(Qt::AlignHCenter);
    kit::setTextStyle(wait, kit::TextStyle::callout);
    column->addWidget(wait);
    // Run once now so the line is right before the first change arrives. It is connected with the
    // label as context, so the connection ends when the label goes.
    auto showWait = [wait] { wait->setVisible(Erasures::instance().waitingForLock() > 0); };
    showWait();
    connect(&Erasures::instance(), &Erasures::changed, wait, showWait);
    auto* busy = new kit::BusyIndicator(kit::BusyIndicator::Size::regular, this);
    busy->setAccessibleName(L("Erasing"));
    column->addWidget(busy, 0, Qt::AlignHCenter);
    // How far it has come, as the sheet that started it said.
    auto* count = new QLabel(this);
    count->setObjectName("erasureCount");
    count->setTextFormat(Qt::PlainText);
    count->setAlignment(Qt::AlignHCenter);
    kit::setTextStyle(count, kit::TextStyle::callout);
    // The line is there before the first count arrives: nothing moves when it does.
    count->setMinimumHeight(count->fontMetrics().height());
    column->addWidget(count);
    // Connected before start(), so no change the model reports once started is missed by the count
    // line.
    auto* progress = new ErasureProgressModel(database, this);
    auto render = [count, busy, progress] {
        count->setText(progress->text());
        // The same text goes into the accessible description, so assistive tools hear the progress
        // the label shows.
        busy->setAccessibleDescription(progress->text());
    };
    connect(progress, &ErasureProgressModel::changed, count, render);
    progress->start();
    setMinimumWidth(420);
}

}  // namespace kelto
