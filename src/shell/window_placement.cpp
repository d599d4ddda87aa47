#include "shell/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "shell/window_frame.h"

namespace kelto::WindowFrame {

QList<QRect> availableScreens() {
    QList<QRect> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) areas.append(screen->availableGeometry());
    }
    return areas;
}

void place(QWidget& window, std::optional<QRect> stored, QSize size) {
    // The geometry is the window's inside: its title bar goes above it.
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    QList<QRect> screens = availableScreens();
    for (QRect& screen : screens) screen.setTop(screen.top() + titleBar);
    window.setGeometry(placed(stored, screens, size, QCursor::pos()));
}

}  // namespace kelto::WindowFrame
