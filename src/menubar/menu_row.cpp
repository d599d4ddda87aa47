/*
 * Draws one clickable popover row and keeps it in step with an optional QAction. The action
 * constructor reads the action's text, "symbol" property and enabled state now and at each
 * QAction::changed, and a click runs the `before` callback and then triggers the action. sizeHint
 * adds up the padding, icon, title and trailing parts that paintEvent later lays out. paintEvent
 * works on logical rectangles from left to right and mirrors each one through QStyle::visualRect,
 * so one layout serves both text directions.
 */
#include "menubar/menu_row.h"

#include <QAction>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "shell/kit/symbols.h"

namespace kelto {
namespace {

constexpr int kIconSize = 16;
constexpr int kSpacing = 6;
constexpr int kVerticalPadding = 4;
constexpr int kHorizontalPadding = 4;
constexpr int kTrailingSize = 10;

}  // namespace

MenuRow::MenuRow(const QString& title, std::string symbol, QWidget* parent)
    : QAbstractButton(parent) {
    // Tab focus only, so clicking with the mouse does not move the focus ring onto a row.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // WA_Hover is set so that enterEvent and leaveEvent reach the row and its highlight can follow
    // the pointer.
    setAttribute(Qt::WA_Hover);
    setTitle(title, std::move(symbol));
}

MenuRow::MenuRow(QAction* action, std::function<void()> before, QWidget* parent)
    : MenuRow(QString(), {}, parent) {
    // The lambda captures both the row and the action. It is connected with the row as the context
    // object, so it stops running once the row is destroyed.
    auto follow = [this, action] {
        // The action's text doubles "&" for menus; the row draws its title literally.
        QString title = action->text();
        title.replace(QLatin1String("&&"), QLatin1String("&"));
        setTitle(title, action->property("symbol").toByteArray().toStdString());
        setEnabled(action->isEnabled());
    };
    follow();
    connect(action, &QAction::changed, this, follow);
    // The action is the context object here, so a click after the action is gone runs nothing.
    // `before` runs first, so the popover is closed by the time the action opens anything.
    connect(this, &MenuRow::clicked, action, [action, before = std::move(before)] {
        if (before) before();
        action->trigger();
    });
}

void MenuRow::setTitle(const QString& title, std::string symbol) {
    title_ = title;
    symbol_ = std::move(symbol);
    setAccessibleName(title);
    // The width hint depends on the title, so the layout is asked to measure the row again.
    updateGeometry();
    update();
}

void MenuRow::setTrailingSymbol(std::string symbol, bool turned) {
    trailing_ = std::move(symbol);
    trailingTurned_ = turned;
    update();
}

void MenuRow::setTrailingText(const QString& text) {
    trailingText_ = text;
    updateGeometry();
    update();
}

QSize MenuRow::sizeHint() const {
    const QFontMetrics metrics(font());
    // Widths add up from the parts that are present. For example, a 100-pixel title with a symbol
    // gives 8 + 100 + 16 + 6 = 130. The height is the taller of the font and the icon, plus 8.
    int width = 2 * kHorizontalPadding + metrics.horizontalAdvance(title_);
    if (!symbol_.empty()) width += kIconSize + kSpacing;
    if (!trailing_.empty()) width += kTrailingSize + kSpacing;
    if (!trailingText_.isEmpty()) width += metrics.horizontalAdvance(trailingText_) + kSpacing;
    const int height = std::max(metrics.height(), kIconSize) + 2 * kVerticalPadding;
    return {width, height};
}

QSize MenuRow::minimumSizeHint() const {
    // The minimum is only the padding and the icon, so a narrow column can elide the title down to
    // nothing rather than widen the popover.
    return {2 * kHorizontalPadding + kIconSize, sizeHint().height()};
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled row never highlights, whether hovered or pressed.
    const bool highlighted = isEnabled() && (underMouse() || isDown());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    QColor textColor = palette().color(group, QPalette::WindowText);
    if (highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Active, QPalette::Highlight));
        painter.drawRoundedRect(rect(), 4, 4);
        textColor = palette().color(QPalette::Active, QPalette::HighlightedText);
    }
    // The focus frame is left out while the row is highlighted, because the filled background
    // already marks it.
    if (hasFocus() && !highlighted) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // Laid out left to right, and mirrored when the layout runs right to left.
    const Qt::LayoutDirection direction = layoutDirection();
    const auto visual = [&](const QRect& logical) {
        return QStyle::visualRect(direction, rect(), logical);
    };
    QRect area = rect().adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    if (!symbol_.empty()) {
        QRect iconRect(area.left(), area.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        kit::symbolIcon(symbol_, textColor).paint(&painter, visual(iconRect));
        // The title's area now starts one spacing past the icon.
        area.setLeft(iconRect.right() + 1 + kSpacing);
    }
    if (!trailing_.empty()) {
        const QRect chevron = visual(QRect(area.right() - kTrailingSize + 1,
                                           area.center().y() - kTrailingSize / 2 + 1,
                                           kTrailingSize, kTrailingSize));
        painter.save();
        // The turn is made about the chevron's own centre: move the origin there, rotate, then
        // move it back.
        painter.translate(QRectF(chevron).center());
        // Turned, it points down; else towards the end of the line.
        if (trailingTurned_) {
            painter.rotate(90);
        } else if (direction == Qt::RightToLeft) {
            painter.rotate(180);
        }
        painter.translate(-QRectF(chevron).center());
        QColor secondary = highlighted ? textColor
                                       : palette().color(group, QPalette::PlaceholderText);
        kit::symbolIcon(trailing_, secondary).paint(&painter, chevron);
        painter.restore();
        // The title's area now ends one spacing before the chevron.
        area.setRight(area.right() - kTrailingSize + 1 - kSpacing);
    }
    if (!trailingText_.isEmpty()) {
        painter.setPen(highlighted ? textColor : palette().color(group, QPalette::PlaceholderText));
        const int width = QFontMetrics(font()).horizontalAdvance(trailingText_);
        // The trailing text is placed against the end of the remaining area, using exactly its
        // measured width.
        QRect textRect(area.right() - width + 1, area.top(), width, area.height());
        painter.drawText(visual(textRect), Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine,
                         trailingText_);
        area.setRight(textRect.left() - kSpacing);
    }
    painter.setPen(textColor);
    const QString shown =
        QFontMetrics(font()).elidedText(title_, Qt::ElideRight, std::max(area.width(), 0));
    painter.drawText(visual(area),
                     QStyle::visualAlignment(direction, Qt::AlignLeft) | Qt::AlignVCenter |
                         Qt::TextSingleLine,
                     shown);
}

void MenuRow::enterEvent(QEnterEvent* event) {
    // The highlight depends on underMouse(), so entering or leaving the row has to repaint it.
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRow::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace kelto
