/*
 * Draws a project's mark, centred in a square of side size + 2: a filled circle in the project
 * colour when there is no icon, or its symbol tinted that colour. The static paint is shared by
 * the widget's paintEvent, by icon for menus and labels, and by painted rows. The widget keeps
 * only the colour text, icon name and size, and setProject repaints it.
 */
#include "shell/kit/project_swatch.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "shell/kit/colors.h"
#include "shell/kit/symbols.h"

namespace kelto::kit {
namespace {

// NaN, infinite, zero, negative or 1000-and-above sizes become defaultSize: -5 or 1000 draw at 12,
// in a 14-point square.
double validSize(double size) {
    return std::isfinite(size) && size > 0 && size < 1000 ? size : ProjectSwatch::defaultSize;
}

}  // namespace

ProjectSwatch::ProjectSwatch(const Project& project, double size, QWidget* parent)
    : QWidget(parent), size_(validSize(size)) {
    setProject(project);
    // The side is rounded up to whole pixels: size 12.5 gives a frame of 14.5 and a 15-pixel
    // widget.
    const int side = static_cast<int>(std::ceil(frameSide(size_)));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
}

void ProjectSwatch::setProject(const Project& project) {
    colorHex_ = project.colorHex;
    icon_ = project.icon;
    update();
}

QSize ProjectSwatch::sizeHint() const {
    const int side = static_cast<int>(std::ceil(frameSide(size_)));
    return {side, side};
}

QColor ProjectSwatch::color(std::string_view colorHex) {
    return colorFromHex(colorHex, namedColor(NamedColor::gray));
}

void ProjectSwatch::paint(QPainter& painter, const QRectF& frame, std::string_view colorHex,
                          const std::optional<std::string>& icon, double size) {
    size = validSize(size);
    const double side = frameSide(size);
    const QRectF square(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    const QColor fill = color(colorHex);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(square);
    } else if (isKnownSymbol(*icon)) {
        // The symbol at 0.9 of the size, centred.
        const double glyph = size * 0.9;
        const QRectF target(square.center().x() - glyph / 2, square.center().y() - glyph / 2, glyph,
                            glyph);
        // The symbol is rasterized at the device's pixel ratio so it stays sharp on high-density
        // screens; a painter without a device uses 1.
        const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QSize pixels(static_cast<int>(std::ceil(glyph)), static_cast<int>(std::ceil(glyph)));
        const QPixmap pixmap = symbolIcon(*icon, fill).pixmap(pixels, scale);
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    }
    painter.restore();
}

QIcon ProjectSwatch::icon(const Project& project, double size) {
    size = validSize(size);
    const int side = static_cast<int>(std::ceil(frameSide(size)));
    // Twice the pixels with a pixel ratio of 2: the painter still draws in points in a side × side
    // frame, and the icon stays sharp at 2x.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, side, side), project.colorHex, project.icon, size);
    }
    // The inner scope ended the painter, so the pixmap is complete when it becomes the icon.
    return QIcon(pixmap);
}

void ProjectSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), colorHex_, icon_, size_);
}

}  // namespace kelto::kit
