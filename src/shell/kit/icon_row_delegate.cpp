/*
 * Paints each row by hand. The style draws only the item's background and selection. Then the icon
 * takes the left edge, the trailing figure and the accessory take space from the right, and the
 * main text and the caption fill what is left, centred together as a block. sizeHint gives the
 * height of the tallest of the text block, the icon and the accessory, plus padding, and leaves
 * the width to the view. Heading rows skip all of this and draw a headline-style title aligned to
 * the bottom.
 */
#include "shell/kit/icon_row_delegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

#include "shell/kit/app_icon_view.h"
#include "shell/kit/text_style.h"

namespace kelto::kit {

IconRowDelegate::IconRowDelegate(Look look, QObject* parent)
    : QStyledItemDelegate(parent), look_(std::move(look)) {}

void IconRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Read from the index before opt.text is cleared, because the style must not draw the text.
    const QString primary = index.data(Qt::DisplayRole).toString();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    // Heading rows draw no background, selection or icon. restore runs before the early return so
    // the painter's state is not left changed.
    if (index.data(headingRole).toBool()) {
        const QFont heading = font(TextStyle::headline, opt.font);
        painter->setFont(heading);
        painter->setPen(opt.palette.color(QPalette::WindowText));
        const QRect box = opt.rect.adjusted(4, look_.verticalPadding, -4, -look_.verticalPadding);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(heading).elidedText(primary, Qt::ElideRight, box.width()));
        painter->restore();
        return;
    }
    // The text and the icon are emptied so CE_ItemViewItem paints only the item's background and
    // selection, and the delegate draws the rest itself.
    opt.text.clear();
    opt.icon = {};
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const QColor text = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row the secondary text uses the highlighted text colour too, so it stays
    // readable on the highlight.
    const QColor secondary =
        selected ? text : opt.palette.color(QPalette::PlaceholderText);
    QRect box = opt.rect.adjusted(6, look_.verticalPadding, -6, -look_.verticalPadding);
    // Laid out left to right, then mirrored to the row's direction.
    auto visual = [&](const QRect& r) { return QStyle::visualRect(opt.direction, opt.rect, r); };

    const QString appID = index.data(appIDRole).toString();
    // Centred vertically on the box. Example: a box from y 4 to 27 has a centre of 15, so a
    // 16-point icon starts at 15 − 8 + 1 = 8.
    const QRect icon(box.left(), box.center().y() - look_.iconSize / 2 + 1, look_.iconSize,
                     look_.iconSize);
    AppIcons::iconOrPlaceholder(appID.toStdString(), opt.palette).paint(painter, visual(icon));
    // QRect::right() is the last pixel, so the text starts spacing points past the pixel after the
    // icon.
    box.setLeft(icon.right() + 1 + look_.spacing);

    const QFont digits = monospacedDigits(opt.font);
    const QString trailing = index.data(trailingRole).toString();
    // A column of trailingMinWidth is kept even for an empty figure, so texts and figures line up
    // across rows.
    if (!trailing.isEmpty() || look_.trailingMinWidth > 0) {
        const int width =
            std::max(look_.trailingMinWidth, QFontMetrics(digits).horizontalAdvance(trailing));
        // Example: a box whose right edge is 293 and a width of 40 give a figure from 254 to 293;
        // the box then ends at 253 − spacing.
        const QRect figure(box.right() - width + 1, box.top(), width, box.height());
        painter->setFont(digits);
        painter->setPen(secondary);
        painter->drawText(visual(figure), Qt::AlignRight | Qt::AlignVCenter, trailing);
        box.setRight(figure.left() - 1 - look_.spacing);
    }
    // The accessory needs its width plus a gap of at least 8. It is skipped, leaving that space to
    // the text, when the text would keep less than textMinWidth.
    const int accessoryRoom = look_.accessorySize.width() + std::max(8, look_.spacing);
    if (look_.accessory && look_.accessorySize.isValid() &&
        box.width() - accessoryRoom >= look_.textMinWidth) {
        const QRect accessory(box.right() - look_.accessorySize.width() + 1,
                              box.center().y() - look_.accessorySize.height() / 2 + 1,
                              look_.accessorySize.width(), look_.accessorySize.height());
        look_.accessory(*painter, visual(accessory), index);
        box.setRight(accessory.left() - 1 - std::max(8, look_.spacing));
    }

    const QString caption = index.data(secondaryRole).toString();
    const QFont captionFont = font(TextStyle::caption, opt.font);
    const QFontMetrics main(opt.font);
    const QFontMetrics small(captionFont);
    // The main line and the caption are centred as one block, the caption adding lineSpacing and
    // its own height.
    const int height = main.height() + (caption.isEmpty() ? 0 : look_.lineSpacing + small.height());
    int y = box.center().y() - height / 2 + 1;
    painter->setFont(opt.font);
    painter->setPen(text);
    painter->drawText(visual(QRect(box.left(), y, box.width(), main.height())),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      main.elidedText(QString(primary).replace('\n', ' '), look_.primaryElide,
                                      box.width()));
    if (!caption.isEmpty()) {
        y += main.height() + look_.lineSpacing;
        painter->setFont(captionFont);
        painter->setPen(secondary);
        painter->drawText(visual(QRect(box.left(), y, box.width(), small.height())),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          small.elidedText(QString(caption).replace('\n', ' '), Qt::ElideRight,
                                           box.width()));
    }
    painter->restore();
}

QSize IconRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics main(option.font);
    if (index.data(headingRole).toBool()) {
        // The title is bottom-aligned, so the extra 10 points end up above it.
        return {0, QFontMetrics(font(TextStyle::headline, option.font)).height() + 10 +
                       2 * look_.verticalPadding};
    }
    int text = main.height();
    if (!index.data(secondaryRole).toString().isEmpty()) {
        text += look_.lineSpacing + QFontMetrics(font(TextStyle::caption, option.font)).height();
    }
    // Width 0 leaves the width to the view. The accessory's height counts even on rows where paint
    // skips the accessory; an invalid size is -1 high and changes nothing.
    const int content = std::max({text, look_.iconSize, look_.accessorySize.height()});
    return {0, content + 2 * look_.verticalPadding};
}

}  // namespace kelto::kit
