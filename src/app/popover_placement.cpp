#include "app/popover_placement.h"

#include <algorithm>

namespace kelto {
namespace {

// Between the icon and the popover.
constexpr int kGap = 4;

}  // namespace

QPoint popoverPosition(const QRect& icon, const QSize& popover, const QRect& screen,
                       const QPoint& cursor) {
    const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
    int x = anchor.center().x() - popover.width() / 2;
    int y = anchor.bottom() + 1 + kGap;
    if (y + popover.height() > screen.bottom() + 1) y = anchor.top() - kGap - popover.height();
    // Neither below nor above fits (a tray along a side): beside the icon.
    if (y < screen.top()) {
        y = anchor.center().y() - popover.height() / 2;
        x = anchor.center().x() < screen.center().x() ? anchor.right() + 1 + kGap
                                                      : anchor.left() - kGap - popover.width();
    }
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - popover.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - popover.height()));
    return {x, y};
}

}  // namespace kelto
