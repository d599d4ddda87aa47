/*
 * Installs an accessibility factory that gives a PaintedWidgetAccessible to each widget that also
 * implements PaintedItems. Its children are PaintedItemAccessible elements, created on first
 * request, one per item index. A child keeps only the widget and its index and asks the widget for
 * the item at every query, so name, place and role follow the current content. A destroyed widget,
 * or an index past the current count, makes the child invalid. The parent keeps the registered
 * children and deletes them with itself.
 */
#include "shell/kit/painted_items_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace kelto::kit {
namespace {

// Uses a cross cast because PaintedItems is a second base of the widget, not a QWidget; it returns
// null for other widgets.
PaintedItems* itemsOf(QWidget* widget) { return dynamic_cast<PaintedItems*>(widget); }

class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedItemAccessible(QWidget* widget, int index) : widget_(widget), index_(index) {}

    bool isValid() const override {
        // The QPointer turns null when the widget is destroyed, and the count can shrink below
        // index_, so every query checks this first.
        return widget_ && index_ < itemsOf(widget_)->accessibleItemCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return widget_ ? widget_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? item().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = item().rect.toAlignedRect();
        // The item's rect is in widget coordinates; only its top-left is mapped to screen
        // coordinates and the rounded size is kept.
        return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return isValid() ? item().role : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Uses the bounding box of the visible region, so an item that meets any visible part
        // counts as on screen, and a row scrolled out is offscreen.
        s.offscreen = !widget_->visibleRegion().boundingRect().intersects(
            item().rect.toAlignedRect());
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return isValid() && item().pressable ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // Pressability is checked again at the moment of the action, since the item at this index
        // may have changed.
        if (name == pressAction() && isValid() && item().pressable) {
            itemsOf(widget_)->pressAccessibleItem(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PaintedItem item() const { return itemsOf(widget_)->accessibleItem(index_); }

    QPointer<QWidget> widget_;
    int index_;
};

class PaintedWidgetAccessible : public QAccessibleWidget {
public:
    explicit PaintedWidgetAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client) {}
    ~PaintedWidgetAccessible() override {
        // Each child was registered with QAccessible, so it is released through its id rather than
        // deleted directly.
        for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return items()->accessibleItemCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // One element per position, kept; each reads the widget's current item when asked.
        while (static_cast<int>(children_.size()) <= index) {
            auto* item = new PaintedItemAccessible(widget(), static_cast<int>(children_.size()));
            children_.push_back(QAccessible::registerAccessibleInterface(item));
        }
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (QAccessible::accessibleInterface(children_[i]) == child) return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPointF point = widget()->mapFromGlobal(QPoint(x, y));
        const int count = childCount();
        for (int i = 0; i < count; ++i) {
            // Maps the screen point into the widget and returns the first item whose rect contains
            // it, so where items overlap the lower index wins.
            if (items()->accessibleItem(i).rect.contains(point)) return child(i);
        }
        return nullptr;
    }

private:
    PaintedItems* items() const { return itemsOf(widget()); }
    mutable std::vector<QAccessible::Id> children_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Returns null for objects that are not painted widgets, so this factory provides nothing for
    // them.
    return itemsOf(widget) ? new PaintedWidgetAccessible(widget) : nullptr;
}

}  // namespace

void installPaintedItemsAccessibility() {
    // The static is initialised once, so each painted widget can call this from its constructor
    // and the factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

}  // namespace kelto::kit
