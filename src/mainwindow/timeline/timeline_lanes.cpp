/*
 * Paints the hour axis, hour grid, hatched gaps, blocks, now line and calendar lane of one day in
 * a single widget, and answers clicks, keys, context menus and tooltips by hit-testing the same
 * layout it paints. `setInput`, `refresh` and font changes go through `relayout`, which fixes the
 * clock time and content height, resets the axis labels when the range, step or calendar changed,
 * and marks the layout stale. `layout()` builds that layout lazily, once for each width. The axis
 * labels, event time texts and block icons are cached and filled as they are first painted, then
 * emptied by the changes that make them stale.
 */
#include "mainwindow/timeline/timeline_lanes.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QToolTip>

#include "mainwindow/timeline/calendar_event_block_view.h"
#include "mainwindow/timeline/hatched_rectangle.h"
#include "mainwindow/timeline/hour_axis.h"
#include "mainwindow/timeline/hour_grid.h"
#include "mainwindow/timeline/now_line.h"
#include "mainwindow/timeline/timeline_block_view.h"
#include "mainwindow/timeline/timeline_lanes_accessible.h"
#include "mainwindow/timeline/timeline_layout.h"
#include "shell/kit/release_off_thread.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"

namespace kelto {

TimelineLanes::TimelineLanes(kit::Environment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
    // Strong focus lets the arrow keys and Escape reach `keyPressEvent` after a click or a Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    installTimelineLanesAccessibility();
    // Icons are read off this thread: the placeholder drawn until then is replaced.
    connect(&kit::AppIcons::loader(), &kit::AppIconLoader::loaded, this,
            [this](const std::string& appID) {
                // Only an icon that was cached, placeholder or not, is dropped; the next paint
                // fetches it again.
                if (icons_.erase(appID) > 0) update();
            });
    relayout();
}

TimelineLanes::~TimelineLanes() {
    // A busy day's segments and blocks are freed off the GUI thread.
    kit::releaseOffThread(std::move(input_));
    kit::releaseOffThread(std::move(layout_));
}

void TimelineLanes::setInput(TimelineCanvasInput input) {
    // Cached event time texts are keyed by id, so they are thrown away only when the events
    // themselves differ.
    if (!(input.events == input_.events)) eventTimes_.clear();
    input_ = std::move(input);
    relayout();
}

const TimelineCanvasLayout& TimelineLanes::layout() const {
    // The layout is rebuilt when `relayout` has cleared `layoutWidth_` or the width differs from
    // the one it was made for.
    if (layoutWidth_ != width()) {
        layout_ = TimelineCanvasLayout::make(input_, width(), layoutNow_, environment_.calendar(),
                                             axisWidth_);
        layoutWidth_ = width();
    }
    return layout_;
}

void TimelineLanes::relayout() {
    const Calendar calendar = environment_.calendar();
    // One clock reading serves the visible range, the content height and the next layout, so all
    // three agree on the now position.
    layoutNow_ = environment_.now();
    layoutWidth_.reset();
    const DateInterval range = TimelineCanvasLayout::visibleRange(input_, layoutNow_, calendar);
    std::string zone = calendar.timeZoneId();
    // Clearing `labelledZone_` also lands here, which is how a font change forces the axis to be
    // measured again.
    const bool calendarChanged = zone != labelledZone_ || calendar.locale() != labelledLocale_;
    if (calendarChanged) {
        eventTimes_.clear();
        labelledZone_ = std::move(zone);
        labelledLocale_ = calendar.locale();
        // The axis width comes from sample labels of the range's start in this calendar, measured
        // in the current style.
        axisWidth_ = HourAxis::width(HourAxis::widthSamples(range.start, calendar),
                                     TimelineStyle::from(palette()));
    }
    // The step follows the clamped hour height, so a zoom changes how many minutes lie between
    // labels.
    const int step = HourAxis::labelStep(TimelineCanvasLayout::clampedHourHeight(input_.hourHeight));
    if (calendarChanged || axisLabels_.empty() || !(labelledRange_ == range) ||
        step != labelStep_) {
        // Made as they are first painted: the finest step gives a long day hundreds of labels.
        axisLabels_.assign(HourAxis::ticks(range, step).size(), QString());
        labelledRange_ = range;
        labelStep_ = step;
    }
    contentHeight_ = TimelineCanvasLayout::contentHeightOf(range, input_.hourHeight);
    // The minimum height is rounded up, so a height of 1440.3 px asks for 1441.
    setMinimumHeight(static_cast<int>(std::ceil(contentHeight_)));
    updateGeometry();
    update();
    // Assistive tools are told the name changed, since the accessible description follows the
    // input.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit relaidOut();
}

QSize TimelineLanes::sizeHint() const {
    // The 600 px width is only a preference; the height is the whole day's content.
    return {600, static_cast<int>(std::ceil(contentHeight_))};
}

QSize TimelineLanes::minimumSizeHint() const {
    return {static_cast<int>(std::ceil(TimelineCanvasLayout::minimumWidth(axisWidth_))),
            static_cast<int>(std::ceil(contentHeight_))};
}

void TimelineLanes::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The labels are measured again in the new font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        // Forgets the zone so `relayout` treats the change as a new calendar and measures the axis
        // in the new font.
        labelledZone_.clear();
        relayout();
    }
}

void TimelineLanes::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout follows the width when next asked.
    if (event->size().width() != event->oldSize().width()) update();
}

void TimelineLanes::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const TimelineStyle style = TimelineStyle::from(palette());
    const QRectF exposed = event->rect();
    const auto& l = layout();

    // The calendar is read only if some label in view still has to be formatted.
    std::optional<Calendar> calendar;
    HourAxis::paint(
        painter, l.axis, axisLabels_.size(),
        [&](std::size_t k) {
            QString& label = axisLabels_[k];
            if (label.isEmpty()) {
                if (!calendar) calendar = environment_.calendar();
                // Tick k lies k × 60 × step seconds after the range's start: with a 15-minute
                // step, tick 4 is one hour in.
                label = kit::format::shortTime(labelledRange_.start + k * 60.0 * labelStep_,
                                               *calendar);
            }
            return label;
        },
        l.hourHeight * labelStep_ / 60, style, exposed);
    HourGrid::paint(painter, l.lanesArea, l.range, l.hourHeight, style, exposed, labelStep_);
    for (const auto& gap : l.gaps) {
        // Only gaps that touch the exposed area are painted.
        if (gap.rect.intersects(exposed)) HatchedRectangle::paint(painter, gap.rect, exposed, style);
    }
    for (const auto& placed : l.blocks) {
        if (!placed.rect.intersects(exposed)) continue;
        TimelineBlockView::Appearance look{placed.color, placed.selected, {}};
        // Only blocks at least 16 px tall get an icon; an icon is made once per app at 13 × 13 and
        // the device pixel ratio.
        if (placed.rect.height() >= 16) {
            auto [icon, added] = icons_.try_emplace(placed.block.appID());
            if (added) {
                icon->second = kit::AppIcons::iconOrPlaceholder(placed.block.appID(), palette())
                                   .pixmap(QSize(13, 13), devicePixelRatioF());
            }
            look.appIcon = icon->second;
        }
        TimelineBlockView::paint(painter, placed.rect, placed.block, look, style);
    }
    if (l.nowY) {
        // The line's rectangle starts 4 px above the now position.
        NowLine::paint(painter, QRectF(l.lanesArea.left(), *l.nowY - 4, l.lanesArea.width(),
                                       NowLine::kHeight),
                       style);
    }
    if (l.calendarLane) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath lane;
        lane.addRoundedRect(*l.calendarLane, 4, 4);
        // Events are clipped to the lane's rounded shape, so one overlapping the lane's corners is
        // cut to them.
        painter.setClipPath(lane);
        painter.fillPath(lane, TimelineStyle::faded(style.secondary, 0.06));
        for (const auto& placed : l.events) {
            if (!placed.rect.intersects(exposed)) continue;
            QString& times = eventTimes_[placed.event.id];
            // Times are formatted once per event and only for events at least 16 px tall; shorter
            // ones are drawn with an empty text.
            if (times.isEmpty() && placed.rect.height() >= 16) {
                times = CalendarEventBlockView::timeRange(placed.event, environment_.calendar());
            }
            CalendarEventBlockView::paint(painter, placed.rect, placed.event, times, style);
        }
        painter.restore();
    }
}

void TimelineLanes::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Buttons other than the left one go to the default handling after the widget has taken focus.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF point = event->position();
    if (const auto* placed = layout().blockAt(point)) {
        // Ctrl or Shift adds to the selection instead of replacing it.
        const bool extending = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (actions_.select) actions_.select(&placed->block, extending);
        return;
    }
    // Only bare lane clears: a hatched gap covers its part of the lane.
    if (layout().inLane(point) && !layout().gapAt(point) && actions_.select) {
        actions_.select(nullptr, false);
    }
}

bool TimelineLanes::moveSelection(int step) {
    // The blocks are rebuilt from the input with the layout's minimum duration, so keyboard steps
    // follow the same grouping of segments as the painted blocks.
    auto blocks = TimelineLayout::blocks(input_.segments, layout().minimumDuration);
    auto next = TimelineLayout::neighbour(input_.selectedSegmentIDs, blocks, step);
    if (!next) return false;
    // The span is read before `select` runs, and `keyboardSelected` reports it in lane
    // coordinates.
    const double top = layout().y(next->start());
    const double bottom = layout().y(next->end());
    if (actions_.select) actions_.select(&*next, false);
    emit keyboardSelected(top, bottom);
    return true;
}

void TimelineLanes::keyPressEvent(QKeyEvent* event) {
    const bool handled = [&] {
        // Any modifier other than the keypad one leaves the key unhandled, so arrows from the
        // number pad still move the selection.
        if (event->modifiers() & ~Qt::KeypadModifier) return false;
        switch (event->key()) {
            case Qt::Key_Down: return moveSelection(1);
            case Qt::Key_Up: return moveSelection(-1);
            case Qt::Key_Escape:
                // With nothing selected, Escape goes on to the enclosing widgets.
                if (input_.selectedSegmentIDs.empty()) return false;
                if (actions_.select) actions_.select(nullptr, false);
                return true;
            default: return false;
        }
    }();
    if (handled) {
        event->accept();
    } else {
        // Unhandled keys go on to the enclosing widgets.
        event->ignore();
    }
}

std::unique_ptr<QMenu> TimelineLanes::menuAt(QPointF point) {
    if (const auto* placed = layout().blockAt(point)) {
        std::vector<std::string> ids;
        // On a selected block the menu acts on the whole selection; on any other block only on
        // that block's segments.
        if (placed->selected) {
            ids.assign(input_.selectedSegmentIDs.begin(), input_.selectedSegmentIDs.end());
        } else {
            for (const auto& s : placed->block.segments()) ids.push_back(s.id);
        }
        auto menu = std::make_unique<QMenu>(this);
        if (actions_.blockMenu) actions_.blockMenu(*menu, ids);
        return menu;
    }
    if (const auto* placed = layout().eventAt(point)) {
        auto menu = std::make_unique<QMenu>(this);
        // An event's menu gets Open Link only when the event has a link that can be opened, so it
        // may be empty.
        if (auto link = CalendarEventBlockView::openableLink(placed->event)) {
            QObject::connect(menu->addAction(kit::L("Open Link")), &QAction::triggered, this,
                             [this, url = *link] {
                                 if (actions_.openLink) actions_.openLink(url);
                             });
        }
        return menu;
    }
    return nullptr;
}

void TimelineLanes::contextMenuEvent(QContextMenuEvent* event) {
    auto menu = menuAt(event->pos());
    // An empty or missing menu is not shown; the unique pointer deletes it on return.
    if (!menu || menu->isEmpty()) return;
    QMenu* shown = menu.release();
    // Released to Qt, the menu deletes itself once it closes.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}

QString TimelineLanes::toolTipAt(QPointF point) const {
    // Blocks are tested before events and events before gaps, so the first that contains the point
    // gives the text.
    if (const auto* placed = layout().blockAt(point)) {
        return TimelineBlockView::tooltip(placed->block, environment_.calendar());
    }
    if (const auto* placed = layout().eventAt(point)) {
        return CalendarEventBlockView::tooltip(placed->event, environment_.calendar());
    }
    if (const auto* placed = layout().gapAt(point)) {
        return kit::qtext(placed->gap.explanation(input_.workHours, environment_.calendar()));
    }
    return {};
}

bool TimelineLanes::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Cached icons were drawn for the old palette or style, so they are made again at the next
        // paint.
        icons_.clear();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), kit::tooltipText(text), this);
        }
        // The tooltip event is always consumed; an empty text hides any tooltip still showing.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace kelto
