/*
 * Exposes a TimelineLanes widget to screen readers as a canvas whose children are the items of the
 * lanes' current layout. installTimelineLanesAccessibility registers a factory with Qt, and the
 * factory answers Qt's queries for the lanes widget with a TimelineLanesAccessible. When a child
 * is asked for, that object creates a TimelineItemAccessible for each position up to it, registers
 * the item with QAccessible and keeps its id, so later queries return the same interface. An item
 * holds only a guarded pointer and a position, so its name, rectangle, role and state are read
 * afresh from lanes_->layout() on every call. Positions count blocks first, then events, then
 * gaps, and the parent's destructor deletes every item it registered.
 */
#include "mainwindow/timeline/timeline_lanes_accessible.h"

#include <QPointer>

#include "mainwindow/timeline/calendar_event_block_view.h"
#include "mainwindow/timeline/timeline_block_view.h"
#include "mainwindow/timeline/timeline_lanes.h"
#include "shell/kit/qt_text.h"

namespace kelto {
namespace {

// The n-th item of the lanes' current layout: blocks first, then events, then gaps.
class TimelineItemAccessible : public QAccessibleInterface {
public:
    // No copy of the item is kept: index_ is a position in the combined blocks, events and gaps
    // order, so the item it names changes whenever the layout does.
    TimelineItemAccessible(TimelineLanes* lanes, int index) : lanes_(lanes), index_(index) {}

    // The QPointer turns null once the lanes widget is destroyed. A position at or past the
    // current item count, after the layout has shrunk, also makes the item invalid.
    bool isValid() const override { return lanes_ && index_ < count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return lanes_ ? lanes_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return lanes_ ? QAccessible::queryAccessibleInterface(lanes_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Only the Name is given. The index walks down through the three lists: with 3 blocks and 2
    // events, index 4 becomes 4-3=1, which is event 1, and index 6 becomes 6-3-2=1, which is gap
    // 1, explained against the input's work hours.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        const auto& l = lanes_->layout();
        const Calendar calendar = lanes_->calendar();
        std::size_t i = static_cast<std::size_t>(index_);
        if (i < l.blocks.size()) return TimelineBlockView::tooltip(l.blocks[i].block, calendar);
        i -= l.blocks.size();
        if (i < l.events.size()) return CalendarEventBlockView::tooltip(l.events[i].event, calendar);
        i -= l.events.size();
        return kit::qtext(l.gaps[i].gap.explanation(lanes_->input().workHours, calendar));
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Layout rectangles are in the lanes' own coordinates and accessibility wants screen
    // coordinates, so only the top-left corner is mapped to global and the size is kept.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = itemRect().toAlignedRect();
        return QRect(lanes_->mapToGlobal(local.topLeft()), local.size());
    }
    // Blocks can be selected, so they are presented as buttons; events and gaps are read-only
    // text.
    QAccessible::Role role() const override {
        return isBlock() ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // For a block the position indexes blocks directly, and its selected flag comes from the
        // layout.
        if (isBlock()) {
            s.selectable = true;
            s.selected = lanes_->layout().blocks[static_cast<std::size_t>(index_)].selected;
        }
        // An item is offscreen when its rectangle misses the widget's visible region entirely, for
        // example when it is scrolled out of view.
        const QRect visible = lanes_->visibleRegion().boundingRect();
        s.offscreen = !visible.intersects(itemRect().toAlignedRect());
        return s;
    }

private:
    // This uses the same sum as TimelineLanesAccessible::childCount, so the two agree on which
    // positions exist. It reads lanes_ without a check; isValid tests the pointer first.
    int count() const {
        const auto& l = lanes_->layout();
        return static_cast<int>(l.blocks.size() + l.events.size() + l.gaps.size());
    }
    bool isBlock() const {
        return lanes_ && static_cast<std::size_t>(index_) < lanes_->layout().blocks.size();
    }
    // Precondition: the position is valid, because the gaps branch indexes without a bounds check.
    // Both callers test isValid before calling it.
    QRectF itemRect() const {
        const auto& l = lanes_->layout();
        std::size_t i = static_cast<std::size_t>(index_);
        if (i < l.blocks.size()) return l.blocks[i].rect;
        i -= l.blocks.size();
        if (i < l.events.size()) return l.events[i].rect;
        return l.gaps[i - l.events.size()].rect;
    }

    QPointer<TimelineLanes> lanes_;
    int index_;
};

// Qt passes the meta-object class name, which includes the namespace. Any other class gets
// nullptr, so Qt falls back to its other factories or its default interface.
QAccessibleInterface* lanesFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kelto::TimelineLanes") && object && object->isWidgetType()) {
        return new TimelineLanesAccessible(static_cast<TimelineLanes*>(object));
    }
    return nullptr;
}

}  // namespace

TimelineLanesAccessible::TimelineLanesAccessible(TimelineLanes* lanes)
    : QAccessibleWidget(lanes, QAccessible::Canvas) {}

// Items are registered with QAccessible's registry, so they are deleted through it by id, and only
// when the lanes' own interface goes.
TimelineLanesAccessible::~TimelineLanesAccessible() {
    for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
}

TimelineLanes* TimelineLanesAccessible::lanes() const {
    return static_cast<TimelineLanes*>(widget());
}

// This is recomputed from the current layout on every call, so it can drop below children_.size().
// Cached items past the new count then report invalid until the layout grows again.
int TimelineLanesAccessible::childCount() const {
    const auto& l = lanes()->layout();
    return static_cast<int>(l.blocks.size() + l.events.size() + l.gaps.size());
}

// children_ only grows. Asking for child 5 first creates items 0 through 5, which keeps each
// cached id at its own position.
QAccessibleInterface* TimelineLanesAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // Items are made once per position and kept; each reads the current layout when asked.
    while (static_cast<int>(children_.size()) <= index) {
        auto* item = new TimelineItemAccessible(lanes(), static_cast<int>(children_.size()));
        children_.push_back(QAccessible::registerAccessibleInterface(item));
    }
    return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
}

// Only items already created through child() can be found; any other interface gets -1.
int TimelineLanesAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (QAccessible::accessibleInterface(children_[i]) == child) return static_cast<int>(i);
    }
    return -1;
}

// The hit test checks blocks before events and events before gaps. Blocks and events are scanned
// from last to first, so where their rectangles overlap the later one in the layout wins.
QAccessibleInterface* TimelineLanesAccessible::childAt(int x, int y) const {
    const QPointF point = lanes()->mapFromGlobal(QPoint(x, y));
    const auto& l = lanes()->layout();
    for (std::size_t i = l.blocks.size(); i-- > 0;) {
        if (l.blocks[i].rect.contains(point)) return child(static_cast<int>(i));
    }
    for (std::size_t i = l.events.size(); i-- > 0;) {
        if (l.events[i].rect.contains(point)) return child(static_cast<int>(l.blocks.size() + i));
    }
    for (std::size_t i = 0; i < l.gaps.size(); ++i) {
        if (l.gaps[i].rect.contains(point)) {
            return child(static_cast<int>(l.blocks.size() + l.events.size() + i));
        }
    }
    return nullptr;
}

// A function-local static is initialised once, and thread-safely, so repeated calls install the
// factory a single time.
void installTimelineLanesAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(lanesFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace kelto
