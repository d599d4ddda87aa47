#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

namespace kelto::kit {

// A scroll bar that keeps the style's pictures of its parts in the pixmap cache, each keyed by
// what the style draws of it, so the bar of a screen built again is copied rather than drawn
// (the style's scroll bar costs over a millisecond a paint), and a new range or position draws
// only the slider. Under the pointer or while dragged it is drawn as usual, with its hover and
// press states.
class CachedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives the scroll area cached scroll bars, keeping their policies.
void useCachedScrollBars(QAbstractScrollArea* area);

}  // namespace kelto::kit
