#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <string_view>

namespace kelto::WindowFrame {

// The stored form of a window's normal geometry: "x y width height".
std::string text(const QRect& frame);
// None unless the text is four whole numbers with a positive width and height.
std::optional<QRect> parse(std::string_view text);

// Where a window opens, always whole on one screen: at the stored frame while enough of it lies
// on a screen to be grabbed, moved (and shrunk) onto the screen that shows most of it;
// otherwise (nothing stored, a screen gone, a frame far away) the stored or default size, made
// to fit, centred on the screen of the pointer (the first screen when the pointer is on none).
// `screens` are the available areas, the primary first; with none the frame is returned as it
// is. Frames and sizes are the window's inside; `decoration` (the title bar and borders the
// desktop adds) lies around it and is kept on the screen as well.
QRect placed(std::optional<QRect> stored, const QList<QRect>& screens, QSize defaultSize,
             QPoint pointer, QMargins decoration = {});

}  // namespace kelto::WindowFrame
