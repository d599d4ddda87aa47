#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>

// Screen-reader elements for the items a widget paints itself (table rows, heatmap days, chart
// marks): a painted widget lists its items and the kit gives each one an accessible element with
// its name, role and place, and a press action where the widget offers one.
namespace kelto::kit {

struct PaintedItem {
    QRectF rect;  // in the widget's coordinates
    QString name;
    QAccessible::Role role = QAccessible::StaticText;
    bool pressable = false;
};

// What a painted widget implements next to QWidget to describe its items. The list is read
// again at every question, so it follows the widget's current content.
class PaintedItems {
public:
    virtual ~PaintedItems() = default;
    virtual int accessibleItemCount() const = 0;
    virtual PaintedItem accessibleItem(int index) const = 0;
    // The press action of a pressable item (a click does the same).
    virtual void pressAccessibleItem(int /*index*/) {}
};

// Gives every widget that is also PaintedItems its items as accessible children (once; each
// painted widget calls it in its constructor).
void installPaintedItemsAccessibility();

}  // namespace kelto::kit
