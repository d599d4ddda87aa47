#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace kelto {

class TimelineLanes;

// The lanes as screen readers see them: one element per block (a button, selected when any of
// its segments is), per calendar event and per gap, named with the texts their tooltips show.
class TimelineLanesAccessible : public QAccessibleWidget {
public:
    explicit TimelineLanesAccessible(TimelineLanes* lanes);
    ~TimelineLanesAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    TimelineLanes* lanes() const;

private:
    mutable std::vector<QAccessible::Id> children_;
};

// Registers the factory that gives TimelineLanes its accessible interface (once).
void installTimelineLanesAccessibility();

}  // namespace kelto
