/*
 * Saves a window's frame as four space-separated integers, reads it back strictly and decides
 * where the window opens. The stored frame is kept if enough of it lies on some screen; otherwise
 * the window is centred on the first screen. parse refuses any text that text would not produce,
 * non-positive sizes and out-of-range values, so placed only sees usable rectangles.
 */
#include "mainwindow/window_frame.h"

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

bool isReachable(const QRect& frame, const QList<QRect>& screens) {
    for (const QRect& screen : screens) {
        const QRect visible = frame.intersected(screen);
        // A frame smaller than the grab area need only be fully visible: a 60-pixel-wide frame
        // needs 60 visible pixels across, not 100.
        if (visible.width() >= std::min(kGrabWidth, frame.width()) &&
            visible.height() >= std::min(kGrabHeight, frame.height()))
            return true;
    }
    return false;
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
            // Exactly one space must separate the numbers; a leading, doubled or trailing space
            // fails.
            if (p == end || *p != ' ') return std::nullopt;
            ++p;
        }
        auto [next, error] = std::from_chars(p, end, values[i]);
        if (error != std::errc()) return std::nullopt;
        p = next;
    }
    // Anything after the fourth number is refused, so "0 0 800 600x" gives nothing, as does a
    // width or height of zero.
    if (p != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    for (int value : values) {
        if (std::abs(value) > kMaxCoordinate) return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QRect placed(std::optional<QRect> stored, const QList<QRect>& screens, QSize defaultSize) {
    // With no screens known there is nothing to check against, so the stored frame is used as it
    // is.
    if (screens.isEmpty()) return stored.value_or(QRect(QPoint(0, 0), defaultSize));
    if (stored && isReachable(*stored, screens)) return *stored;
    const QRect& home = screens.first();
    // The size is capped at the first screen's: a stored 3000 by 2000 frame on a 1920 by 1080
    // screen opens at 1920 by 1080, centred.
    const QSize size = (stored ? stored->size() : defaultSize).boundedTo(home.size());
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(home.center());
    return frame;
}

}  // namespace kelto::WindowFrame
