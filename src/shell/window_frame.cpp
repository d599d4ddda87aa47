#include "shell/window_frame.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace kelto::WindowFrame {
namespace {

// The smallest piece of a window that must show on a screen for the user to move it.
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 40;
// Far beyond any desktop, and small enough that no corner overflows an int.
constexpr int kMaxCoordinate = 1'000'000;

// The screen that shows most of the frame, while enough shows there for the user to grab it.
const QRect* reachableScreen(const QRect& frame, const QList<QRect>& screens) {
    const QRect* best = nullptr;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect visible = frame.intersected(screen);
        if (visible.width() < std::min(kGrabWidth, frame.width()) ||
            visible.height() < std::min(kGrabHeight, frame.height()))
            continue;
        const qint64 area = qint64(visible.width()) * visible.height();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

// `frame` shrunk to fit `screen` and moved the least needed to lie whole on it.
QRect fitted(const QRect& frame, const QRect& screen) {
    QRect out(frame.topLeft(), frame.size().boundedTo(screen.size()));
    out.moveLeft(std::clamp(out.left(), screen.left(), screen.right() + 1 - out.width()));
    out.moveTop(std::clamp(out.top(), screen.top(), screen.bottom() + 1 - out.height()));
    return out;
}

// `placed` for frames that include their decoration.
QRect placedOuter(std::optional<QRect> stored, const QList<QRect>& screens, QSize defaultSize,
                  QPoint pointer) {
    if (stored) {
        if (const QRect* screen = reachableScreen(*stored, screens)) return fitted(*stored, *screen);
    }
    auto under = std::find_if(screens.begin(), screens.end(),
                              [&](const QRect& screen) { return screen.contains(pointer); });
    const QRect& home = under != screens.end() ? *under : screens.first();
    const QSize size = (stored ? stored->size() : defaultSize).boundedTo(home.size());
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(home.center());
    return fitted(frame, home);
}

}  // namespace

std::string text(const QRect& frame) {
    std::ostringstream out;
    out << frame.x() << ' ' << frame.y() << ' ' << frame.width() << ' ' << frame.height();
    return out.str();
}

std::optional<QRect> parse(std::string_view text) {
    int values[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == end || *p != ' ') return std::nullopt;
            ++p;
        }
        auto [next, error] = std::from_chars(p, end, values[i]);
        if (error != std::errc()) return std::nullopt;
        p = next;
    }
    if (p != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    for (int value : values) {
        if (std::abs(value) > kMaxCoordinate) return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QRect placed(std::optional<QRect> stored, const QList<QRect>& screens, QSize defaultSize,
             QPoint pointer, QMargins decoration) {
    if (screens.isEmpty()) return stored.value_or(QRect(QPoint(0, 0), defaultSize));
    // Placed as the whole frame, decoration included.
    if (stored) stored = stored->marginsAdded(decoration);
    return placedOuter(stored, screens, defaultSize.grownBy(decoration), pointer)
        .marginsRemoved(decoration);
}

}  // namespace kelto::WindowFrame
