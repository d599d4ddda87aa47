#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelto {

// Where the popover's top-left corner goes: centred under the tray icon (above it when the
// tray is at the bottom), under the cursor when the icon's place is unknown (an empty rect),
// and always inside `screen`.
QPoint popoverPosition(const QRect& icon, const QSize& popover, const QRect& screen,
                       const QPoint& cursor);

}  // namespace kelto
