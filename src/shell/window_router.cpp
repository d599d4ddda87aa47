#include "shell/window_router.h"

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
    const bool isNew = entry.window.isNull();
    if (isNew) {
        if (!entry.factory) return nullptr;
        entry.window = entry.factory();
        if (!entry.window) return nullptr;
    }
    QWidget* window = entry.window;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (isNew) emit opened(id, window);
    return window;
}

QWidget* WindowRouter::window(const QString& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.window.data();
}

}  // namespace kelto
