#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace kelto::WindowFrame {

// The screens' available areas, the primary first.
QList<QRect> availableScreens();

// Gives `window` the geometry `placed` chooses for the pointer's position now, leaving room
// above it for the title bar the desktop adds.
void place(QWidget& window, std::optional<QRect> stored, QSize size);

}  // namespace kelto::WindowFrame
