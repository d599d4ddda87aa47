#include "shell/kit/app_icon_view.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <map>

#include "platform/application_icons.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/symbols.h"

namespace kelto::kit {
namespace AppIcons {
namespace {

// Icons are small; anything larger is not read at all.
constexpr qint64 kMaximumFileBytes = 4 * 1024 * 1024;
constexpr int kMaximumPixels = 2048;

struct Cache {
    std::shared_ptr<const platform::ApplicationIcons> source;
    std::map<std::string, std::optional<QIcon>, std::less<>> icons;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::optional<QIcon> fromFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() > kMaximumFileBytes) return std::nullopt;
    QImageReader reader(path);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaximumPixels || size.height() > kMaximumPixels)) {
        return std::nullopt;
    }
    QIcon icon(path);
    if (icon.isNull()) return std::nullopt;
    return icon;
}

}  // namespace

void setSource(std::shared_ptr<const platform::ApplicationIcons> source) {
    cache().source = std::move(source);
    cache().icons.clear();
}

std::optional<QIcon> resolve(std::string_view iconName) {
    QString name = qtext(iconName);
    if (name.isEmpty()) return std::nullopt;
    if (name.startsWith(QLatin1Char('/'))) return fromFile(name);
    // A relative path would step outside the icon folders.
    if (name.contains(QLatin1Char('/'))) return std::nullopt;
    // Entries often name the file ("foo.png") where the theme wants the icon name.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
            name.chop(4);
            break;
        }
    }
    installIconTheme();
    if (!QIcon::hasThemeIcon(name)) return std::nullopt;
    return QIcon::fromTheme(name);
}

std::optional<QIcon> icon(std::string_view appID) {
    Cache& c = cache();
    if (auto it = c.icons.find(appID); it != c.icons.end()) return it->second;
    std::optional<QIcon> found;
    if (c.source && !appID.empty()) {
        if (auto name = c.source->iconName(appID)) found = resolve(*name);
    }
    c.icons.emplace(std::string(appID), found);
    return found;
}

QIcon iconOrPlaceholder(std::string_view appID, const QPalette& palette) {
    if (auto found = icon(appID)) return *found;
    return symbolIcon("app.dashed", palette.color(QPalette::PlaceholderText));
}

}  // namespace AppIcons

AppIconView::AppIconView(std::string appID, double size, QWidget* parent)
    : QWidget(parent), appID_(std::move(appID)), size_(std::isfinite(size) && size > 0 ? size : 16) {
    const int side = static_cast<int>(std::ceil(size_));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
}

void AppIconView::setAppID(std::string appID) {
    if (appID == appID_) return;
    appID_ = std::move(appID);
    update();
}

bool AppIconView::showsAppIcon() const { return AppIcons::icon(appID_).has_value(); }

QSize AppIconView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect frame = rect();
    const QIcon icon = AppIcons::iconOrPlaceholder(appID_, palette());
    // Stretched to the square, as the app's artwork is drawn for one.
    const qreal scale = devicePixelRatioF();
    const QPixmap pixmap = icon.pixmap(frame.size(), scale);
    painter.drawPixmap(frame, pixmap);
}

}  // namespace kelto::kit
