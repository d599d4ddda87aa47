#include "mainwindow/past_activity_status.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>

#include "shell/kit/busy_indicator.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/text_style.h"
#include "shell/past_activity_updates.h"

namespace kelto {

PastActivityStatus::PastActivityStatus(PastActivityUpdates& updates, QWidget* window,
                                       QWidget* parent)
    : QWidget(parent), updates_(updates), window_(window) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 8, 8, 12);
    line->setSpacing(8);
    auto* spinner = new kit::BusyIndicator(kit::BusyIndicator::Size::small);
    QLabel* text = kit::plainLabel(kit::L("Updating past activity\u2026"));
    text->setWordWrap(true);
    kit::setTextStyle(text, kit::TextStyle::caption);
    kit::setSecondary(text);
    line->addWidget(spinner, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    window_->installEventFilter(this);
    connect(&updates_, &PastActivityUpdates::changed, this, &PastActivityStatus::render);
    render();
}

PastActivityStatus::~PastActivityStatus() {
    // The alert goes with the window, its notice kept for the next one.
    if (alert_) alert_->disconnect();
}

QMessageBox* PastActivityStatus::noticeAlert() const {
    return alert_;
}

QString PastActivityStatus::noticeTitle() {
    return kit::L("Some Activity Could Not Be Decided");
}

bool PastActivityStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) render();
    return QWidget::eventFilter(watched, event);
}

void PastActivityStatus::render() {
    const PastActivityUpdates::State& state = updates_.state();
    setVisible(state.updating());
    // An alert needs its window on screen: a notice waits for the window to show.
    if (state.notices.empty() || alert_ || !window_->isVisible()) return;
    alert_ = kit::DialogPresenter::alert(window_, noticeTitle(), state.notices.front(), [this] {
        // The next notice comes in an alert of its own.
        alert_ = nullptr;
        updates_.dismissNotice();
    });
}

}  // namespace kelto
