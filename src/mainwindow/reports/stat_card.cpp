/*
 * Paints one statistic as three lines (title, value and detail) on a rounded fill. Every text is
 * capped at kTextLimit characters as it comes in, and each setter of a text renews the accessible
 * name through describe before repainting. The card asks for a fixed width in sizeHint. paintEvent
 * fits the value to the width it gets by shrinking its font, no lower than kMinimumValueScale, and
 * eliding the rest. neededWidth reports the width the unshrunk texts would take.
 */
#include "mainwindow/reports/stat_card.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "shell/kit/bidi_isolate.h"
#include "shell/kit/capped_text.h"
#include "shell/kit/colors.h"
#include "shell/kit/localization.h"
#include "shell/kit/rounded_fill.h"
#include "shell/kit/painted_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// More than a card can show; a longer text is cut before it is measured.
constexpr qsizetype kTextLimit = 500;

// Rounded up, so sizeHint and paintEvent add up the same whole line heights.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

void drawLine(QPainter& painter, const QFont& font, const QColor& color, double top, double width,
              const QString& text, Qt::Alignment leading) {
    kit::drawTextLine(painter, font, color, QRectF(0, top, width, lineHeight(font)), text,
                      Qt::ElideRight, leading);
}

}  // namespace

StatCard::StatCard(std::string_view title, QString value, std::optional<QString> detail,
                   std::optional<QColor> detailColor, QWidget* parent)
    : QWidget(parent),
      title_(kit::L(title)),
      value_(kit::cappedText(value, kTextLimit)),
      detail_(std::move(detail)),
      detailColor_(detailColor) {
    // The optional detail is capped here rather than in the initializer list.
    if (detail_) detail_ = kit::cappedText(*detail_, kTextLimit);
    // Fixed vertically, so the card takes the height that sizeHint works out.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    describe();
}

void StatCard::setTitle(std::string_view title) {
    title_ = kit::L(title);
    describe();
    update();
}

void StatCard::setValue(const QString& value) {
    value_ = kit::cappedText(value, kTextLimit);
    describe();
    update();
}

void StatCard::setDetail(const std::optional<QString>& detail) {
    detail_ = detail ? std::optional(kit::cappedText(*detail, kTextLimit)) : std::nullopt;
    describe();
    update();
}

void StatCard::setDetailColor(const std::optional<QColor>& color) {
    // The colour is not part of the accessible name, so describe is not called.
    detailColor_ = color;
    update();
}

StatCard::FittedValue StatCard::fitValue(const QString& value, const QFont& font, double width) {
    const double natural = QFontMetricsF(font).horizontalAdvance(value);
    // A zero or negative advance returns here, before the division below.
    if (natural <= width || natural <= 0) return {font, value};
    QFont scaled = font;
    // For a value 200 wide in a width of 150, scale is 0.75 unless kMinimumValueScale is larger;
    // the elision then cuts whatever the scaled font still leaves too wide.
    const double scale = std::max(kMinimumValueScale, width / natural);
    scaled.setPointSizeF(font.pointSizeF() * scale);
    return {scaled, QFontMetricsF(scaled).elidedText(value, Qt::ElideRight, width)};
}

QFont StatCard::titleFont() const { return kit::font(kit::TextStyle::caption); }
QFont StatCard::valueFont() const {
    return kit::monospacedDigits(kit::font(kit::TextStyle::title3, kit::Weight::semibold));
}
QFont StatCard::detailFont() const { return kit::font(kit::TextStyle::caption); }

int StatCard::neededWidth() const {
    const double text = std::max({QFontMetricsF(titleFont()).horizontalAdvance(title_),
                                  QFontMetricsF(valueFont()).horizontalAdvance(value_),
                                  QFontMetricsF(detailFont()).horizontalAdvance(detail_.value_or(
                                      QString()))});
    // The widest text at full size plus padding on both sides; unlike sizeHint, it grows with the
    // content.
    return static_cast<int>(std::ceil(text)) + 2 * kPadding;
}

QSize StatCard::sizeHint() const {
    const double h = lineHeight(titleFont()) + lineHeight(valueFont()) +
                     lineHeight(detailFont()) + 2 * kSpacing + 2 * kPadding;
    // One width for every card, so cards side by side share a row evenly whatever they hold;
    // a long value shrinks and is cut instead of widening its card.
    return QSize(160, int(h));
}

QSize StatCard::minimumSizeHint() const { return QSize(2 * kPadding + 40, sizeHint().height()); }

void StatCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedFill(painter, rect(), kit::faded(kit::quaternaryFill(palette()), kFillOpacity),
                          kCornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);

    // Never negative, even when the card is narrower than its padding.
    const double width = std::max(0, this->width() - 2 * kPadding);
    painter.translate(kPadding, kPadding);
    double top = 0;
    // The lines start at the leading edge: the right one right to left.
    const Qt::Alignment leading = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    drawLine(painter, titleFont(), palette().color(QPalette::PlaceholderText), top, width, title_,
             leading);
    top += lineHeight(titleFont()) + kSpacing;

    const QFont value = valueFont();
    const FittedValue fitted = fitValue(value_, value, width);
    // A smaller value keeps the line's height and sits on the same baseline.
    const double baseline = top + QFontMetricsF(value).ascent();
    painter.setFont(fitted.font);
    painter.setPen(palette().color(QPalette::WindowText));
    // Right to left, the value's right edge is placed at the width, measured with the fitted font.
    const double start =
        isRightToLeft() ? width - QFontMetricsF(fitted.font).horizontalAdvance(fitted.text) : 0;
    kit::drawTextAt(painter, QPointF(start, baseline), fitted.text);
    top += lineHeight(value) + kSpacing;

    // An absent detail draws a single space; its line's height counts in sizeHint either way.
    drawLine(painter, detailFont(),
             detailColor_.value_or(palette().color(QPalette::PlaceholderText)), top, width,
             detail_.value_or(QStringLiteral(" ")), leading);
}

void StatCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        // The size hints are measured from fonts, so the layout is asked to query them again.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void StatCard::describe() {
    // One element: title, value and detail read together.
    QString name = title_ + QStringLiteral(", ") + kit::isolated(value_, kit::kJoinedFieldLimit);
    // A blank or whitespace-only detail is left out of the name.
    if (detail_ && !detail_->trimmed().isEmpty()) {
        name += QStringLiteral(", ") + kit::isolated(*detail_, kit::kJoinedFieldLimit);
    }
    setAccessibleName(name);
}

}  // namespace kelto
