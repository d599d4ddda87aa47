#include "shell/window_placement.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include "shell/window_frame.h"

namespace kelto::WindowFrame {
namespace {

// The title bar and borders the desktop puts around `window`: known once it has shown,
// guessed before (a title bar above, no borders).
QMargins decorationOf(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle(); handle && handle->isExposed()) {
        if (const QMargins known = handle->frameMargins(); !known.isNull()) return known;
    }
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(0, titleBar, 0, 0);
}

// Once the window first paints, the desktop has framed it: a frame taller or wider than guessed
// that leaves the screen is fitted again with the real decoration.
class FirstFrameCheck : public QObject {
public:
    explicit FirstFrameCheck(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        window_.removeEventFilter(this);
        // After this paint: the geometry does not change while the window paints.
        QMetaObject::invokeMethod(this, &FirstFrameCheck::refit, Qt::QueuedConnection);
        return false;
    }

private:
    void refit() {
        const QRect inside = window_.geometry();
        const QRect refitted = placed(inside, availableScreens(), inside.size(), QCursor::pos(),
                                      decorationOf(window_));
        if (refitted != inside) window_.setGeometry(refitted);
        deleteLater();
    }

    QWidget& window_;
};

}  // namespace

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
    window.setGeometry(placed(stored, availableScreens(), size, QCursor::pos(), decorationOf(window)));
    if (!window.isVisible()) new FirstFrameCheck(window);
}

}  // namespace kelto::WindowFrame
