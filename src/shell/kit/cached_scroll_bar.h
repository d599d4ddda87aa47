#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

namespace kelto::kit {

// A scroll bar that keeps its resting picture in the pixmap cache, keyed by everything the
// style draws, so the bar of a screen built again is copied rather than drawn: the style's
// scroll bar costs over a millisecond a paint. Under the pointer or while dragged it is drawn
// as usual, with its hover and press states.
class CachedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives the scroll area cached scroll bars, keeping their policies.
void useCachedScrollBars(QAbstractScrollArea* area);

}  // namespace kelto::kit
