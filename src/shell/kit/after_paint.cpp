/*
 * Defers one call until a widget has painted: an event filter watches the widget's paint events
 * and posts the armed call through a queued delivery, so it runs in a turn after the paint.
 */
#include "shell/kit/after_paint.h"

#include <QEvent>
#include <QWidget>

#include <utility>

#include "platform/queued_delivery.h"

namespace kelto::kit {

AfterPaint::AfterPaint(QWidget* painted)
    : QObject(painted), painted_(painted), turns_(platform::QueuedDelivery::to(this)) {
    painted->installEventFilter(this);
}

void AfterPaint::arm(std::function<void()> call) {
    call_ = std::move(call);
    // A hidden widget gets no paint event, so waiting would leave the call armed indefinitely.
    if (!painted_->isVisible()) post();
}

bool AfterPaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == painted_ && event->type() == QEvent::Paint && call_) post();
    return QObject::eventFilter(watched, event);
}

void AfterPaint::post() {
    // Taken when it runs: a later arm() before then replaces what runs.
    turns_->post([this] {
        // Repeated paints may post several times; only the first run finds a call, and the rest do
        // nothing.
        if (auto call = std::exchange(call_, nullptr)) call();
    });
}

}  // namespace kelto::kit
