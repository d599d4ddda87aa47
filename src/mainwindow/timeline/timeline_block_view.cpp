/*
 * Paints one timeline block and builds its tooltip. paint fills the tinted body and returns early
 * for unselected blocks too short for text. Otherwise it outlines a selected block, then draws a
 * first row of app icon, app name and context, with the recorded duration pinned right. A tall
 * block moves the context to a second row. labelLayout picks the context's place from the height,
 * and contextLabel takes the context from the block's longest segment.
 */
#include "mainwindow/timeline/timeline_block_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/context_presentation.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/colors.h"
#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"
#include "mainwindow/timeline/timeline_shapes.h"

namespace kelto::TimelineBlockView {
namespace {

constexpr double kIconSize = 13;
constexpr double kGap = 5;


}  // namespace

LabelLayout labelLayout(double height, bool hasContext) {
    LabelLayout layout;
    layout.visible = height >= 16;
    if (!layout.visible) return layout;
    // Below 16 points nothing shows. From 16 to under 34 the context goes beside the name with a
    // 1-point inset, and from 34 on it gets its own row with a 4-point inset.
    const bool tall = height >= 34;
    layout.contextInFirstRow = !tall && hasContext;
    layout.contextSecondRow = tall && hasContext;
    layout.topInset = tall ? 4 : 1;
    return layout;
}

std::optional<std::string> contextLabel(const TimelineBlock& block) {
    const TimelineSegment& main = block.mainSegment();
    return ContextPresentation::shortLabel(main.contextType, main.contextValue, main.contextDomain);
}

QString tooltip(const TimelineBlock& block, const Calendar& calendar) {
    QString text = kit::isolated(block.appName(), kit::kJoinedFieldLimit);
    if (auto context = contextLabel(block)) {
        text += ", " + kit::isolated(*context, kit::kJoinedFieldLimit);
    }
    text += ", " + kit::format::shortTime(block.start(), calendar) + u'\u2013' +
            kit::format::shortTime(block.end(), calendar);
    // The recorded duration, so holes between segments are not counted.
    text += " (" + kit::format::duration(block.recordedDuration()) + ")";
    return text;
}

void paint(QPainter& painter, const QRectF& rect, const TimelineBlock& block,
           const Appearance& appearance, const TimelineStyle& style) {
    const QColor tint = appearance.color ? kit::color(*appearance.color) : style.gray;
    // A coloured block is filled at 0.28, a gray one at 0.18.
    TimelineShapes::paintTintedBody(painter, rect, tint, appearance.color ? 0.28 : 0.18);
    // Most blocks of a busy day are too short for a label: nothing more to do for them.
    if (!appearance.selected && !labelLayout(rect.height(), false).visible) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (appearance.selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(style.accent, 2));
        // A 2-point stroke inside the edge.
        painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), TimelineShapes::kCornerRadius - 1,
                                TimelineShapes::kCornerRadius - 1);
    }

    const auto context = contextLabel(block);
    const LabelLayout layout = labelLayout(rect.height(), context.has_value());
    if (layout.visible) {
        painter.setClipRect(rect, Qt::IntersectClip);
        const QRectF area = rect.adjusted(8, layout.topInset, -6, 0);
        // The row is never shorter than the icon.
        const double rowHeight = std::max(kIconSize, QFontMetricsF(style.caption).height());
        const double top = area.top();
        double x = area.left();
        if (!appearance.appIcon.isNull()) {
            painter.drawPixmap(QRectF(x, top + (rowHeight - kIconSize) / 2, kIconSize, kIconSize),
                               appearance.appIcon, QRectF(appearance.appIcon.rect()));
        }
        // x moves past the icon slot even when there is no icon, so names line up across blocks.
        x += kIconSize + kGap;

        const QString duration = kit::format::duration(block.recordedDuration());
        const double durationWidth = QFontMetricsF(style.captionDigits).horizontalAdvance(duration);
        // The duration is right-aligned and never elided. Taking the max with x stops it from
        // starting left of the name column, so on a narrow block the clip cuts it instead.
        const double durationLeft = std::max(x, area.right() - durationWidth);
        drawTextLine(painter, style.captionDigits, style.secondary,
                 QRectF(durationLeft, top, area.right() - durationLeft, rowHeight), duration,
                 Qt::ElideNone, Qt::AlignRight);

        const double textRight = durationLeft - 4;  // the flexible space keeps 4 points
        const QString name = oneLine(block.appName());
        // The name box is no wider than its text, so the context can follow right after it, 5
        // points on.
        const double nameWidth = std::min(
            QFontMetricsF(style.captionSemibold).horizontalAdvance(name), textRight - x);
        drawTextLine(painter, style.captionSemibold, style.text, QRectF(x, top, nameWidth, rowHeight),
                 name, Qt::ElideRight);
        if (layout.contextInFirstRow) {
            const double contextLeft = x + nameWidth + kGap;
            drawTextLine(painter, style.caption, style.secondary,
                     QRectF(contextLeft, top, textRight - contextLeft, rowHeight),
                     oneLine(*context), Qt::ElideMiddle);
        }
        if (layout.contextSecondRow) {
            // The second row lines up with the name and starts 1 point below the first row.
            const double left = area.left() + kIconSize + kGap;
            drawTextLine(painter, style.caption, style.secondary,
                     QRectF(left, top + rowHeight + 1, area.right() - left, rowHeight),
                     oneLine(*context), Qt::ElideMiddle);
        }
    }
    painter.restore();
}

}  // namespace kelto::TimelineBlockView
