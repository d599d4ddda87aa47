/*
 * Caches app icons by id for the GUI thread and draws one in a fixed square. The first ask for an
 * id starts a read on a one-thread lane; its result, icon or miss, is stored back on the GUI
 * thread, and a hit is announced through the loader's signal so views showing that id repaint.
 * Replacing the source clears the cache and raises a generation number that discards older reads.
 */
#include "shell/kit/app_icon_view.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <map>
#include <set>

#include "platform/application_icons.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/run_in_background.h"
#include "shell/kit/symbols.h"

namespace kelto::kit {
namespace AppIcons {
namespace {

// Drawn at up to 32 points on screens of up to twice the density.
constexpr int kPixels = 64;

struct Cache {
    std::shared_ptr<const platform::ApplicationIcons> source;
    // Read, or being read (no entry yet) for the ids in `reading`.
    std::map<std::string, std::optional<QIcon>, std::less<>> icons;
    // Repeated asks before a read ends start no second read.
    std::set<std::string, std::less<>> reading;
    // A read for an earlier source is dropped.
    unsigned generation = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

void read(std::string appID) {
    Cache& c = cache();
    c.reading.insert(appID);
    // The read holds the source it started with, so a later setSource does not change what it
    // reads; the generation alone decides whether its result is kept.
    runInBackground(
        &loader(), reader(),
        [source = c.source, appID] { return source->image(appID, kPixels); },
        [appID, generation = c.generation](std::optional<QImage> image) {
            Cache& c = cache();
            // A read started at generation 3 that ends after setSource raised it to 4 returns
            // here, leaving the new cache untouched.
            if (generation != c.generation) return;
            c.reading.erase(appID);
            std::optional<QIcon> found;
            // A null image is stored as a miss, so that id is not read again.
            if (image && !image->isNull()) found = QIcon(QPixmap::fromImage(*image));
            c.icons.emplace(appID, found);
            if (found) emit loader().loaded(appID);
        },
        Failure{.message = "Could not read the icon of " + appID,
                .handler = [appID, generation = c.generation](const std::string&) {
                    Cache& c = cache();
                    if (generation != c.generation) return;
                    c.reading.erase(appID);
                    // A failed read is also stored as a miss, so it is not retried until the
                    // source changes.
                    c.icons.emplace(appID, std::nullopt);
                }});
}

}  // namespace

QThreadPool& reader() {
    static QThreadPool* const lane = kit::newLane();
    return *lane;
}

AppIconLoader& loader() {
    // Allocated once and never freed, so the signal object outlives every view connected to it.
    static AppIconLoader* instance = new AppIconLoader;
    return *instance;
}

void setSource(std::shared_ptr<const platform::ApplicationIcons> source) {
    Cache& c = cache();
    c.source = std::move(source);
    c.icons.clear();
    c.reading.clear();
    ++c.generation;
}

std::optional<QIcon> icon(std::string_view appID) {
    Cache& c = cache();
    if (auto it = c.icons.find(appID); it != c.icons.end()) return it->second;
    // With no source, or for an empty id, a miss is recorded at once without a read.
    if (!c.source || appID.empty()) {
        c.icons.emplace(std::string(appID), std::nullopt);
        return std::nullopt;
    }
    if (!c.reading.contains(appID)) read(std::string(appID));
    return std::nullopt;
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
    connect(&AppIcons::loader(), &AppIconLoader::loaded, this, [this](const std::string& id) {
        // Only a view showing the announced id repaints; its paint then finds the icon in the
        // cache.
        if (id == appID_) update();
    });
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
