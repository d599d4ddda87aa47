/*
 * Lays out an icon label beside a word-wrapping text label. It redraws the icon's pixmap whenever
 * the symbol, colour, size, palette or font changes.
 */
#include "shell/kit/symbol_sentence.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"

namespace kelto::kit {

SymbolSentence::SymbolSentence(TextStyle style, QWidget* parent)
    : QWidget(parent), symbolLabel_(new QLabel(this)), sentence_(plainLabel({}, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    sentence_->setWordWrap(true);
    setTextStyle(sentence_, style);
    // Stretch 0 with top alignment keeps the symbol level with the first line. The sentence, with
    // stretch 1, takes the remaining width and grows downward as it wraps.
    row->addWidget(symbolLabel_, 0, Qt::AlignTop);
    row->addWidget(sentence_, 1);
}

void SymbolSentence::setSymbol(std::string_view symbol, std::optional<QColor> color) {
    symbol_ = symbol;
    color_ = color;
    renderSymbol();
}

void SymbolSentence::setText(const QString& text) { sentence_->setText(text); }

void SymbolSentence::setSymbolSize(int size) {
    size_ = size;
    renderSymbol();
}

void SymbolSentence::setSecondary() { kit::setSecondary(sentence_); }

void SymbolSentence::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A pixmap does not follow later palette or font changes, so it is drawn again in the new
    // colour and at the new line height.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        renderSymbol();
    }
}

void SymbolSentence::renderSymbol() {
    // An empty symbol leaves no picture, but the label stays in the row, so the sentence keeps its
    // place.
    if (symbol_.empty()) {
        symbolLabel_->clear();
        return;
    }
    // With no size set, the icon matches the sentence font's line height. For example, a 17-pixel
    // line gives a 17 x 17 pixmap.
    const int size = size_.value_or(QFontMetrics(sentence_->font()).height());
    const QIcon icon = color_ ? symbolIcon(symbol_, *color_) : symbolIcon(symbol_);
    symbolLabel_->setPixmap(icon.pixmap(size, size));
}

}  // namespace kelto::kit
