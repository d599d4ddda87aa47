/*
 * Paints one heading per by-app column, with its app icon, elided title and total time, starting
 * after the same axis width as the lanes, plus a calendar heading sized by the same
 * calendarWidthFor rule as the calendar lane. setColumns formats every heading and the
 * accessibility name once; paintEvent only divides the width and draws. Icons still loading are
 * painted as placeholders and repainted when the loader reports them.
 */
#include "mainwindow/timeline/timeline_column_header.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_style.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/symbols.h"

namespace kelto {
namespace {

constexpr double kSpacing = 6;
constexpr double kIcon = 16;

}  // namespace

TimelineColumnHeader::TimelineColumnHeader(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Icons are read off this thread: the placeholder drawn until then is replaced.
    connect(&kit::AppIcons::loader(), &kit::AppIconLoader::loaded, this,
            qOverload<>(&QWidget::update));
}

void TimelineColumnHeader::setColumns(std::vector<TimelineColumn> columns, bool showsCalendar) {
    headings_.clear();
    QStringList names;
    for (const auto& c : columns) {
        // Titles are made one line and durations formatted here, once per setColumns, not on every
        // paint.
        headings_.push_back({c.appID, oneLine(c.title), kit::format::duration(c.seconds)});
        // The accessibility name reads each column as its isolated, length-limited title and its
        // total, columns joined by semicolons.
        names << kit::isolated(headings_.back().title, kit::kJoinedFieldLimit) + ", " +
                     headings_.back().total;
    }
    showsCalendar_ = showsCalendar;
    setAccessibleName(names.join("; "));
    update();
}

void TimelineColumnHeader::setAxisWidth(double width) {
    // An unchanged width causes no repaint.
    if (width == axisWidth_) return;
    axisWidth_ = width;
    update();
}

QSize TimelineColumnHeader::sizeHint() const {
    const TimelineStyle style = TimelineStyle::from(palette());
    // The taller of the icon and a caption line, plus the 6-point inset above and below that
    // paintEvent uses; the width is only a preference.
    return {400, static_cast<int>(std::ceil(std::max(kIcon, QFontMetricsF(style.caption).height()))) + 12};
}

void TimelineColumnHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TimelineStyle style = TimelineStyle::from(palette());
    const QRectF row = QRectF(rect()).adjusted(6, 6, -16, -6);
    // The calendar heading narrows and goes as the calendar lane does.
    const double calendarLane =
        showsCalendar_ ? TimelineCanvasLayout::calendarWidthFor(width(), axisWidth_) : 0;
    const double calendarWidth = calendarLane > 0 ? calendarLane + kSpacing : 0;
    double x = axisWidth_ + kSpacing;
    const double n = static_cast<double>(headings_.size());
    const double share =
        n > 0 ? std::max(0.0, (row.right() - calendarWidth - x - kSpacing * (n - 1)) / n) : 0;
    const QFontMetricsF fm(style.caption);
    const QFontMetricsF digits(style.captionDigits);
    for (const auto& h : headings_) {
        const QRectF box(x, row.top(), share, row.height());
        x += share + kSpacing;
        // A narrow column keeps to its own box: the total goes first, the icon is cut.
        painter.save();
        painter.setClipRect(box);
        const double totalWidth = digits.horizontalAdvance(h.total);
        // The total is shown only when the box holds the icon, the spacing and the whole total;
        // otherwise the title gets that room.
        const bool showsTotal = box.width() >= kIcon + kSpacing + totalWidth;
        // The column without an app shows a symbol instead of an app icon.
        const QIcon icon = h.appID ? kit::AppIcons::iconOrPlaceholder(*h.appID, palette())
                                   : kit::symbolIcon("ellipsis.circle", style.secondary);
        icon.paint(&painter, QRectF(box.left(), box.center().y() - kIcon / 2, kIcon, kIcon).toAlignedRect());
        const double titleLeft = box.left() + kIcon + kSpacing;
        const double titleWidth =
            std::max(0.0, box.right() - (showsTotal ? totalWidth + 4 : 0) - titleLeft);
        painter.setFont(style.caption);
        painter.setPen(style.text);
        painter.drawText(QRectF(titleLeft, box.top(), titleWidth, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fm.elidedText(h.title, Qt::ElideRight, titleWidth));
        if (showsTotal) {
            painter.setFont(style.captionDigits);
            painter.setPen(style.secondary);
            painter.drawText(QRectF(box.right() - totalWidth, box.top(), totalWidth, box.height()),
                             Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, h.total);
        }
        painter.restore();
    }
    if (calendarLane > 0) {
        // The calendar heading is set against the row's right edge, with a 14-point icon before
        // its title.
        const QRectF box(row.right() - calendarLane, row.top(), calendarLane, row.height());
        kit::symbolIcon("calendar", style.secondary)
            .paint(&painter, QRectF(box.left(), box.center().y() - 7, 14, 14).toAlignedRect());
        painter.setFont(style.caption);
        painter.setPen(style.secondary);
        const QRectF text = box.adjusted(14 + kSpacing, 0, 0, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fm.elidedText(kit::L("Calendar"), Qt::ElideRight, text.width()));
    }
}

}  // namespace kelto
