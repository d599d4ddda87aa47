#include "shell/kit/cached_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionSlider>

#include "shell/kit/banded_painting.h"

namespace kelto::kit {
namespace {

// Equal colours draw equal pictures, whichever palette object holds them: a screen's own
// palette would otherwise draw every bar again.
quint64 colourKey(const QPalette& palette) {
    quint64 key = 14695981039346656037ull;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            key = (key ^ palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)).rgba()) *
                  1099511628211ull;
        }
    }
    return key;
}

bool isOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) return false;
        }
    }
    return true;
}

// What the style draws of `part` inside `area` of the bar, kept under `key`. An opaque picture
// is kept without alpha, so showing it is a copy rather than a blend.
QPixmap picture(const QString& key, QStyleOptionSlider option, QStyle::SubControl part,
                const QRect& area, qreal ratio, const QWidget* bar) {
    QPixmap out;
    if (QPixmapCache::find(key, &out)) return out;
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    option.subControls = part;
    paintInBands(image, [&](QPainter& painter) {
        painter.translate(-area.topLeft());
        bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
    });
    if (isOpaque(image)) image.convertTo(QImage::Format_RGB32);
    out = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, out);
    return out;
}

}  // namespace

void CachedScrollBar::paintEvent(QPaintEvent* event) {
    if (underMouse() || isSliderDown()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.activeSubControls = QStyle::SC_None;
    option.styleObject = nullptr;  // no animation state in a cached picture
    const qreal ratio = devicePixelRatioF();
    const QString look = QStringLiteral("%1@%2-%3-%4-%5-%6")
                             .arg(int(option.orientation))
                             .arg(ratio)
                             .arg(int(option.state))
                             .arg(colourKey(option.palette))
                             .arg(reinterpret_cast<quintptr>(style()))
                             .arg(int(option.sliderPosition == option.minimum) +
                                  2 * int(option.sliderPosition == option.maximum));
    // Drawn in the style's order, each part kept by its own size: the groove and the arrows stay
    // as the value and range change, only the slider moves. A part's picture takes a pixel
    // around it, where the style may draw a line.
    QPainter painter(this);
    const auto draw = [&](QStyle::SubControl part, const QString& name) {
        const QRect bounds =
            style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
        const QRect area = part == QStyle::SC_ScrollBarGroove
                               ? rect()
                               : bounds.adjusted(-1, -1, 1, 1) & rect();
        if (area.isEmpty()) return;
        const QPoint offset = bounds.topLeft() - area.topLeft();
        const QString key = QStringLiteral("kelto-scroll-bar-%1-%2x%3+%4+%5-%6x%7-%8")
                                .arg(name)
                                .arg(area.width())
                                .arg(area.height())
                                .arg(offset.x())
                                .arg(offset.y())
                                .arg(bounds.width())
                                .arg(bounds.height())
                                .arg(look);
        painter.drawPixmap(area.topLeft(), picture(key, option, part, area, ratio, this));
    };
    draw(QStyle::SC_ScrollBarGroove, QStringLiteral("groove"));
    draw(QStyle::SC_ScrollBarSlider, QStringLiteral("slider"));
    draw(QStyle::SC_ScrollBarSubLine, QStringLiteral("sub"));
    draw(QStyle::SC_ScrollBarAddLine, QStringLiteral("add"));
}

void useCachedScrollBars(QAbstractScrollArea* area) {
    const auto vertical = area->verticalScrollBarPolicy();
    const auto horizontal = area->horizontalScrollBarPolicy();
    area->setVerticalScrollBar(new CachedScrollBar(Qt::Vertical));
    area->setHorizontalScrollBar(new CachedScrollBar(Qt::Horizontal));
    area->setVerticalScrollBarPolicy(vertical);
    area->setHorizontalScrollBarPolicy(horizontal);
}

}  // namespace kelto::kit
