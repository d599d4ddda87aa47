/*
 * Shows one line for the next event: a coloured dot, the elided title and the timing. It redraws
 * from NextEventModel::changed and hides itself when there is no event, so a layout gives it no
 * room.
 */
#include "menubar/next_event_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "menubar/next_event_model.h"
#include "shell/kit/colors.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// Draws an 8×8 circle in logical pixels at the screen's pixel ratio, so it stays sharp on
// high-density displays. It falls back to gray when the event has no colour, with gray also passed
// as the fallback for the parsed hex.
QPixmap dot(const std::optional<std::string>& hex, qreal ratio) {
    const QColor gray = kit::namedColor(kit::NamedColor::gray);
    const QColor color = hex ? kit::colorFromHex(*hex, gray) : gray;
    QPixmap pixmap(QSize(8, 8) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

}  // namespace

NextEventView::NextEventView(NextEventModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    kit::setTextStyle(this, kit::TextStyle::callout);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    dot_ = new QLabel(this);
    title_ = new kit::ElidedLabel(Qt::ElideRight, this);
    timing_ = new QLabel(this);
    // With monospaced digits, the width of the timing stays steady as its numbers change.
    timing_->setFont(kit::monospacedDigits(timing_->font()));
    kit::setSecondary(timing_);
    line->addWidget(dot_, 0, Qt::AlignVCenter);
    line->addWidget(title_, 1);
    line->addSpacing(4);
    line->addWidget(timing_);

    connect(&model_, &NextEventModel::changed, this, &NextEventView::render);
    render();
}

void NextEventView::render() {
    const auto& event = model_.state().event;
    setVisible(event.has_value());
    // The widgets keep their old content while hidden. They are updated again only when an event
    // returns.
    if (!event) return;
    const QString title = kit::qtext(event->title);
    dot_->setPixmap(dot(event->colorHex, devicePixelRatioF()));
    title_->setFullText(title);
    timing_->setText(model_.state().timing);
    // The tooltip carries the full title, which the label may be showing elided.
    kit::setPlainToolTip(this, title);
    // Screen readers get the title and the timing as one name, such as "Standup in 5 min".
    setAccessibleName(title + QLatin1Char(' ') + model_.state().timing);
}

}  // namespace kelto
