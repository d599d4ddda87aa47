#include "shell/kit/banded_painting.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kelto::kit {
namespace {

// Lines of the device per band; Qt keeps a blend of fewer than 96 on the calling thread.
constexpr int kBandLines = 64;

int bandHeight(qreal ratio) { return std::max(1, static_cast<int>(kBandLines / ratio)); }

}  // namespace

void paintInBands(QImage& image, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = image.devicePixelRatio();
    // Each band is drawn on an image of its own: a style may set its own clip, but never draws
    // past the device.
    const int lines = static_cast<int>(bandHeight(ratio) * ratio);
    QImage band(image.width(), lines, image.format());
    band.setDevicePixelRatio(ratio);
    for (int top = 0; top < image.height(); top += lines) {
        band.fill(Qt::transparent);
        {
            QPainter painter(&band);
            painter.translate(0, -top / ratio);
            draw(painter);
        }
        const int rows = std::min(lines, image.height() - top);
        for (int row = 0; row < rows; ++row) {
            std::memcpy(image.scanLine(top + row), band.constScanLine(row),
                        static_cast<std::size_t>(image.bytesPerLine()));
        }
    }
}

void fillInBands(QPainter& painter, const QRect& rect, const QColor& colour) {
    const int band = bandHeight(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    for (int top = rect.top(); top <= rect.bottom(); top += band) {
        painter.fillRect(
            QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() + 1 - top)), colour);
    }
}

}  // namespace kelto::kit
