#include "shell/kit/cached_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kelto::kit {

void CachedScrollBar::paintEvent(QPaintEvent* event) {
    if (underMouse() || isSliderDown()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.styleObject = nullptr;  // no animation state in a cached picture
    const qreal ratio = devicePixelRatioF();
    const QString key =
        QStringLiteral("kelto-scroll-bar-%1x%2@%3-%4-%5-%6-%7-%8-%9-%10-%11")
            .arg(width())
            .arg(height())
            .arg(ratio)
            .arg(int(option.orientation))
            .arg(option.minimum)
            .arg(option.maximum)
            .arg(option.pageStep)
            .arg(option.sliderPosition)
            .arg(int(option.state))
            .arg(option.palette.cacheKey())
            .arg(reinterpret_cast<quintptr>(style()));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        QPixmapCache::insert(key, picture);
    }
    QPainter(this).drawPixmap(0, 0, picture);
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
