#include "menubar/card_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {

CardFrame::CardFrame(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(8, 8, 8, 8);
    column_->setSpacing(6);
    column_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint wash of the text colour reads as a fill on light and dark palettes alike.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.07);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

QWidget* symbolSentence(QLabel*& symbol, QLabel*& sentence, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    symbol = new QLabel(line);
    sentence = kit::plainLabel({}, line);
    sentence->setWordWrap(true);
    kit::setTextStyle(sentence, kit::TextStyle::callout);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(sentence, 1);
    return line;
}

void setSentenceSymbol(QLabel* symbol, const char* name) {
    const int size = QFontMetrics(kit::font(kit::TextStyle::callout)).height();
    symbol->setPixmap(kit::symbolIcon(name).pixmap(size, size));
}

}  // namespace kelto
