/*
 * Draws a turning ring of spokes on a progress bar with a zero range, plus a helper page that
 * centres one. The timer runs only between show and hide. Each tick advances step_ by one spoke
 * and repaints, and paintEvent shades each spoke by how far it trails step_.
 */
#include "shell/kit/busy_indicator.h"

#include <QGridLayout>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>
#include <numbers>

#include "shell/kit/colors.h"

namespace kelto::kit {
namespace {

constexpr int kSpokes = 12;
// Integer division gives 83 ms a step, so a full turn takes 996 ms.
constexpr int kTurnMs = 1000 / kSpokes;  // one turn a second

}  // namespace

BusyIndicator::BusyIndicator(Size size, QWidget* parent)
    : QProgressBar(parent), diameter_(size == Size::small ? 16 : 32) {
    // A 0..0 range makes the progress bar indeterminate.
    setRange(0, 0);
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BusyIndicator::sizeHint() const { return {diameter_, diameter_}; }

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2;
    const double inner = outer * 0.5;
    QPen pen(palette().color(QPalette::WindowText), std::max(1.5, side / 10), Qt::SolidLine,
             Qt::RoundCap);
    painter.translate(width() / 2.0, height() / 2.0);
    // Inset by half the pen width so the round caps stay within the inner and outer radii.
    const double cap = pen.widthF() / 2;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at step_ is brightest; the ones behind it fade out.
        const int behind = (step_ - i + kSpokes) % kSpokes;
        pen.setColor(faded(palette().color(QPalette::WindowText),
                           1.0 - 0.75 * behind / (kSpokes - 1)));
        painter.setPen(pen);
        const double angle = 2 * std::numbers::pi * i / kSpokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * (inner + cap), direction * (outer - cap));
    }
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QProgressBar::showEvent(event);
    turn_.start(kTurnMs, this);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    turn_.stop();
    QProgressBar::hideEvent(event);
}

void BusyIndicator::timerEvent(QTimerEvent* event) {
    // Timers other than the turn go to the base class.
    if (event->timerId() != turn_.timerId()) {
        QProgressBar::timerEvent(event);
        return;
    }
    step_ = (step_ + 1) % kSpokes;
    update();
}

QWidget* busyPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* centre = new QGridLayout(page);
    centre->addWidget(new BusyIndicator, 0, 0, Qt::AlignCenter);
    return page;
}

}  // namespace kelto::kit
