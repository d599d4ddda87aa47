/*
 * Builds an empty state from a fixed-size symbol, a bold wrapped title and a narrower description
 * in the secondary colour. Stretches above and below hold them in the vertical middle. setContent
 * stores the raw texts and the symbol name, shows only the parts that are present, and draws the
 * symbol. The symbol is a pixmap tinted with the palette's placeholder colour, so changeEvent
 * redraws it whenever the palette changes.
 */
#include "shell/kit/content_unavailable.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto::kit {
namespace {

// Side in pixels of both the symbol label and the pixmap rendered into it.
constexpr int kSymbolSize = 40;

}  // namespace

ContentUnavailable::ContentUnavailable(QWidget* parent)
    : QWidget(parent),
      symbolLabel_(new QLabel(this)),
      titleLabel_(plainLabel({}, this)),
      descriptionLabel_(plainLabel({}, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    // Equal stretches before and after the content centre it vertically.
    layout->addStretch(1);
    layout->addWidget(symbolLabel_, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    // Wrapped labels get their height for the width they are given only without an alignment
    // of their own in the layout.
    layout->addWidget(titleLabel_);
    // The description gets no alignment of its own in the layout; the stretches on either side of
    // this row centre it once it reaches its 420-pixel maximum width.
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    descriptionRow->addWidget(descriptionLabel_, 100);
    descriptionRow->addStretch(1);
    layout->addLayout(descriptionRow);
    layout->addStretch(1);

    symbolLabel_->setFixedSize(kSymbolSize, kSymbolSize);
    titleLabel_->setFont(kit::font(TextStyle::title3, Weight::bold));
    titleLabel_->setAlignment(Qt::AlignHCenter);
    titleLabel_->setWordWrap(true);
    descriptionLabel_->setAlignment(Qt::AlignHCenter);
    descriptionLabel_->setWordWrap(true);
    descriptionLabel_->setMaximumWidth(420);
    setSecondary(descriptionLabel_);
}

ContentUnavailable::ContentUnavailable(const QString& title, std::string_view symbol,
                                       const QString& description, QWidget* parent)
    : ContentUnavailable(parent) {
    setContent(title, symbol, description);
}

void ContentUnavailable::setContent(const QString& title, std::string_view symbol,
                                    const QString& description) {
    // The stored texts are the unmodified ones that title() and description() return; only the
    // labels get the wrappable form.
    symbol_ = std::string(symbol);
    title_ = title;
    description_ = description;
    titleLabel_->setText(wrappableText(title));
    descriptionLabel_->setText(wrappableText(description));
    // Read out without the break marks.
    titleLabel_->setAccessibleName(title);
    descriptionLabel_->setAccessibleName(description);
    // A hidden label takes no room in the box layout, so an empty description or symbol leaves no
    // gap.
    descriptionLabel_->setVisible(!description.isEmpty());
    symbolLabel_->setVisible(!symbol_.empty());
    updateSymbol();
}

QString ContentUnavailable::title() const { return title_; }

QString ContentUnavailable::description() const { return description_; }

void ContentUnavailable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) updateSymbol();
}

void ContentUnavailable::updateSymbol() {
    if (symbol_.empty()) return;
    // The icon is rebuilt from the current palette's colour, so this must run after a palette
    // change as well as after setContent.
    const QIcon icon = symbolIcon(symbol_, palette().color(QPalette::PlaceholderText));
    // Rendered at the widget's device pixel ratio so it stays sharp on high-density screens.
    symbolLabel_->setPixmap(icon.pixmap(QSize(kSymbolSize, kSymbolSize), devicePixelRatioF()));
}

}  // namespace kelto::kit
