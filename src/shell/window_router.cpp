#include "shell/window_router.h"

#include <QAction>

#include <utility>

#include "shell/window_placement.h"

namespace kelto {

void WindowRouter::registerWindow(const QString& id, Factory factory) {
    entries_[id].factory = std::move(factory);
}

bool WindowRouter::isRegistered(const QString& id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second.factory;
}

QWidget* WindowRouter::open(const QString& id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return nullptr;
    Entry& entry = it->second;
    if (entry.held) {
        entry.openWhenReleased = true;
        if (entry.standIn.isNull() && entry.makeStandIn) {
            entry.standIn = entry.makeStandIn();
            if (entry.standIn) {
                prepare(*entry.standIn);
                // Closed by the user: the window is no longer wanted when the hold ends.
                connect(entry.standIn, &QObject::destroyed, this,
                        [this, id] { entries_[id].openWhenReleased = false; });
            }
        }
        if (entry.standIn) bringForward(*entry.standIn);
        return entry.standIn;
    }
    const bool isNew = entry.window.isNull();
    if (isNew) {
        if (!entry.factory) return nullptr;
        entry.window = entry.factory();
        if (!entry.window) return nullptr;
        prepare(*entry.window);
    }
    QWidget* window = entry.window;
    bringForward(*window);
    if (isNew) emit opened(id, window);
    return window;
}

void WindowRouter::bringForward(QWidget& window) {
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowRouter::hold(const QString& id) {
    Entry& entry = entries_[id];
    entry.held = true;
    // What it shows may be what the hold keeps back: an open window goes (as the user closes
    // it), and one on screen opens again, new, at release.
    if (QPointer<QWidget> window = std::exchange(entry.window, nullptr)) {
        if (window->isVisible()) entry.openWhenReleased = true;
        window->close();
        if (window) window->deleteLater();
    }
}

void WindowRouter::setStandIn(const QString& id, Factory standIn) {
    Entry& entry = entries_[id];
    if (!entry.held) return;
    entry.makeStandIn = std::move(standIn);
    if (entry.openWhenReleased) open(id);
}

void WindowRouter::release(const QString& id) {
    Entry& entry = entries_[id];
    entry.held = false;
    entry.makeStandIn = nullptr;
    // The window takes the stand-in's place: closed only once the window is up, so the
    // program never has no window in between.
    QPointer<QWidget> standIn = std::exchange(entry.standIn, nullptr);
    if (std::exchange(entry.openWhenReleased, false)) open(id);
    delete standIn.data();
}

QWidget* WindowRouter::standIn(const QString& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.standIn.data();
}

QList<QKeySequence> WindowRouter::closeKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    // Users expect Ctrl+W also where the desktop names other keys or none.
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    if (!keys.contains(ctrlW)) keys.append(ctrlW);
    return keys;
}

void WindowRouter::prepare(QWidget& window) {
    // A window that restored its own frame keeps it; the others open on the pointer's screen,
    // at the size they chose (fitted to the screen) or else their hint's.
    if (!window.testAttribute(Qt::WA_Moved)) {
        // Qt's own fitting would keep them within two thirds of the screen.
        if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
        WindowFrame::place(window, std::nullopt, window.size());
    }
    auto* close = new QAction(&window);
    close->setShortcuts(closeKeys());
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, &window, &QWidget::close);
    window.addAction(close);
}

QWidget* WindowRouter::window(const QString& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.window.data();
}

}  // namespace kelto
