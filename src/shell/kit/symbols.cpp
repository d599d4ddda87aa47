/*
 * Maps the screens' symbol names to icon-theme names through a table sorted by name, and hands out
 * QIcons whose engine draws a shape and then floods it with one colour. Drawing tries the theme
 * icon first, then the built-in SVG artwork, and last a circle holding the name's first letter.
 * Each result is kept in the global pixmap cache, keyed by name, pixel size and colour. Every icon
 * creation runs the once-only theme setup first, so the search paths and fallback theme are in
 * place before any lookup.
 */
#include "shell/kit/qt_text.h"
#include "shell/kit/symbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <mutex>

#include "shell/kit/symbol_artwork.h"

namespace kelto::kit {
namespace {

// Sorted by symbol name (checked by the tests).
constexpr std::array kSymbols = {
    SymbolEntry{"app.dashed", "application-x-executable-symbolic"},
    SymbolEntry{"archivebox", "package-x-generic-symbolic"},
    SymbolEntry{"arrow.down.circle", "software-update-available-symbolic"},
    SymbolEntry{"arrow.triangle.2.circlepath", "view-refresh-symbolic"},
    SymbolEntry{"book", "accessories-dictionary-symbolic"},
    SymbolEntry{"briefcase", ""},
    SymbolEntry{"calendar", "x-office-calendar-symbolic"},
    SymbolEntry{"calendar.day.timeline.left", ""},
    SymbolEntry{"cart", ""},
    SymbolEntry{"chart.bar", ""},
    SymbolEntry{"chart.bar.xaxis", ""},
    SymbolEntry{"chart.pie", ""},
    SymbolEntry{"checkmark.circle", "emblem-ok-symbolic"},
    SymbolEntry{"checkmark.circle.fill", "emblem-default-symbolic"},
    SymbolEntry{"chevron.left", "go-previous-symbolic"},
    SymbolEntry{"chevron.left.forwardslash.chevron.right", ""},
    SymbolEntry{"chevron.right", "go-next-symbolic"},
    SymbolEntry{"circle.slash", "action-unavailable-symbolic"},
    SymbolEntry{"clock", "preferences-system-time-symbolic"},
    SymbolEntry{"clock.badge.checkmark", "task-due-symbolic"},
    SymbolEntry{"clock.badge.xmark", "task-past-due-symbolic"},
    SymbolEntry{"cup.and.saucer", ""},
    SymbolEntry{"cursorarrow.click", "input-mouse-symbolic"},
    SymbolEntry{"doc.text", "x-office-document-symbolic"},
    SymbolEntry{"ellipsis.circle", "view-more-horizontal-symbolic"},
    SymbolEntry{"exclamationmark.triangle", "dialog-warning-symbolic"},
    SymbolEntry{"eye", "view-reveal-symbolic"},
    SymbolEntry{"eye.slash", "view-conceal-symbolic"},
    SymbolEntry{"eye.slash.circle", "view-conceal-symbolic"},
    SymbolEntry{"folder", "folder-symbolic"},
    SymbolEntry{"folder.badge.gearshape", "folder-saved-search-symbolic"},
    SymbolEntry{"gearshape", "emblem-system-symbolic"},
    SymbolEntry{"gearshape.2", "applications-system-symbolic"},
    SymbolEntry{"globe", "web-browser-symbolic"},
    SymbolEntry{"graduationcap", "applications-science-symbolic"},
    SymbolEntry{"hammer", "applications-engineering-symbolic"},
    SymbolEntry{"house", "user-home-symbolic"},
    SymbolEntry{"leaf", "emoji-nature-symbolic"},
    SymbolEntry{"list.number", "view-list-ordered-symbolic"},
    SymbolEntry{"lock.fill", "changes-prevent-symbolic"},
    SymbolEntry{"lock.shield", "security-high-symbolic"},
    SymbolEntry{"macwindow", "focus-windows-symbolic"},
    SymbolEntry{"magnifyingglass", "edit-find-symbolic"},
    SymbolEntry{"megaphone", ""},
    SymbolEntry{"minus.circle", "list-remove-symbolic"},
    // The theme's zoom icons are filled squares, not magnifiers.
    SymbolEntry{"minus.magnifyingglass", ""},
    SymbolEntry{"moon", "weather-clear-night-symbolic"},
    SymbolEntry{"moon.circle", "weather-clear-night-symbolic"},
    SymbolEntry{"moon.zzz", "night-light-symbolic"},
    SymbolEntry{"paintbrush", "applications-graphics-symbolic"},
    SymbolEntry{"pause.circle", "media-playback-pause-symbolic"},
    SymbolEntry{"person.2", "system-users-symbolic"},
    SymbolEntry{"play.circle", "media-playback-start-symbolic"},
    SymbolEntry{"plus", "list-add-symbolic"},
    SymbolEntry{"plus.circle", "list-add-symbolic"},
    SymbolEntry{"plus.magnifyingglass", ""},
    SymbolEntry{"power", "system-shutdown-symbolic"},
    SymbolEntry{"questionmark.app.dashed", "dialog-question-symbolic"},
    SymbolEntry{"sidebar.trailing", "sidebar-show-right-symbolic"},
    SymbolEntry{"sparkles", "starred-symbolic"},
    SymbolEntry{"square.and.arrow.up", "send-to-symbolic"},
    SymbolEntry{"square.grid.2x2", "view-app-grid-symbolic"},
    SymbolEntry{"star", "starred-symbolic"},
    SymbolEntry{"sun.max", "weather-clear-symbolic"},
    SymbolEntry{"timer", ""},
    SymbolEntry{"trash", "user-trash-symbolic"},
    SymbolEntry{"wrench.and.screwdriver", "applications-utilities-symbolic"},
    SymbolEntry{"xmark.circle.fill", "edit-clear-symbolic"},
};

// The binary search needs kSymbols in ascending byte order of std::string_view; one entry out of
// place can make a present name come back null. The returned pointer is into the static array.
const SymbolEntry* find(std::string_view symbol) {
    auto it = std::lower_bound(kSymbols.begin(), kSymbols.end(), symbol,
                               [](const SymbolEntry& e, std::string_view s) { return e.symbol < s; });
    // lower_bound gives the first entry not less than the name. For example, "cartx" lands on
    // "chart.bar", which differs, so the result is null.
    if (it == kSymbols.end() || it->symbol != symbol) return nullptr;
    return &*it;
}

// Draws a symbol's shape, then fills it with one colour: theme symbols are drawn in the theme's
// own grey, which would vanish on a dark palette.
class SymbolEngine final : public QIconEngine {
public:
    // Holds the symbol name and an optional fixed colour. Without a fixed colour, the colour is
    // taken from the application palette each time a pixmap is made.
    SymbolEngine(QString symbol, std::optional<QColor> color)
        : symbol_(std::move(symbol)), color_(std::move(color)) {}

    // A clone keeps the same name and colour, so it draws identically.
    QIconEngine* clone() const override { return new SymbolEngine(symbol_, color_); }
    QString key() const override { return QStringLiteral("kelto.symbol"); }
    // Always false, so an icon on this engine is never null, even for a name outside the table.
    bool isNull() override { return false; }
    QString iconName() override { return symbol_; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Asks for a pixmap at the device's pixel ratio and lets drawPixmap fit it back into the
        // logical rect. For example, a 16 x 16 rect at ratio 2 renders 32 x 32 pixels.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // An empty size gives a null pixmap instead of a zero-size image.
        if (size.isEmpty()) return {};
        const QColor color = colorFor(mode);
        // The logical size times the scale, rounded. For example, 16 x 16 at 1.5 gives 24 x 24
        // pixels.
        const QSize pixels = (QSizeF(size) * scale).toSize();
        // The key holds the name, the physical size and the colour as hex ARGB. Each palette
        // colour gets its own entry, so a palette change never picks up pixels drawn in an old
        // colour. Modes that resolve to the same colour share one entry.
        const QString cacheKey = QStringLiteral("kelto.symbol:%1:%2x%3:%4")
                                     .arg(symbol_)
                                     .arg(pixels.width())
                                     .arg(pixels.height())
                                     .arg(color.rgba(), 0, 16);
        QPixmap out;
        // On a miss the pixmap is rendered and stored; on a hit it comes back without drawing. An
        // entry evicted from the cache is simply drawn again next time.
        if (!QPixmapCache::find(cacheKey, &out)) {
            out = render(pixels, color);
            QPixmapCache::insert(cacheKey, out);
        }
        // Set on every return because one key can serve different scales. For example, 32 logical
        // pixels at 1.0 and 16 at 2.0 both map to 32 x 32.
        out.setDevicePixelRatio(scale);
        return out;
    }

    // These sizes are only advertised; scaledPixmap accepts any size asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

private:
    // Without a fixed colour, the palette gives highlighted text in Selected mode, disabled window
    // text in Disabled mode, and active window text otherwise. A fixed colour is used as it is,
    // except that Disabled keeps 40% of its alpha, so opaque red gets alpha 0.4.
    QColor colorFor(QIcon::Mode mode) const {
        const QPalette palette = QGuiApplication::palette();
        if (!color_) {
            if (mode == QIcon::Selected) return palette.color(QPalette::HighlightedText);
            return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                 QPalette::WindowText);
        }
        QColor color = *color_;
        if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * 0.4);
        return color;
    }

    QPixmap render(const QSize& pixels, const QColor& color) const {
        // Starts fully transparent, so the alpha channel holds exactly the coverage of what gets
        // drawn next.
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QByteArray name = symbol_.toUtf8();
        // The table lookup uses the name's UTF-8 bytes. A name not in the table gives null and
        // falls through to the lettered circle.
        const SymbolEntry* entry = find(std::string_view(name.constData(), name.size()));
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            if (!drawShape(p, entry, QRectF(QPointF(0, 0), QSizeF(pixels)))) {
                drawLetteredCircle(p, QRectF(QPointF(0, 0), QSizeF(pixels)));
            }
            // SourceIn keeps each pixel's alpha and replaces its colour with the fill. Whatever
            // grey or black the shape was drawn in becomes the one colour, and antialiased edges
            // keep their partial alpha.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), color);
        }
        // The painter's block has already closed here, so drawing is finished before the image
        // becomes a pixmap.
        return QPixmap::fromImage(std::move(image));
    }

    // Returns whether anything was drawn. It draws the theme icon when the entry names one and the
    // theme has it, and otherwise the entry's SVG artwork if that exists and parses. An entry with
    // an empty theme name goes straight to the artwork.
    static bool drawShape(QPainter& p, const SymbolEntry* entry, const QRectF& rect) {
        if (!entry) return false;
        if (!entry->themeName.empty()) {
            const QIcon themed = QIcon::fromTheme(QString::fromLatin1(
                entry->themeName.data(), static_cast<qsizetype>(entry->themeName.size())));
            // A theme that lacks the name gives a null icon. The artwork is then tried, even for
            // entries that name a theme icon.
            if (!themed.isNull()) {
                themed.paint(&p, rect.toRect());
                return true;
            }
        }
        if (auto svg = symbolArtwork(entry->symbol)) {
            QSvgRenderer renderer(QByteArray::fromRawData(svg->data(),
                                                          static_cast<qsizetype>(svg->size())));
            // Artwork that fails to parse counts as not drawn, which leaves the lettered circle.
            if (renderer.isValid()) {
                renderer.render(&p, rect);
                return true;
            }
        }
        return false;
    }

    void drawLetteredCircle(QPainter& p, const QRectF& rect) const {
        // The stroke scales with the size but never goes below one pixel: 16 px gives 1.33, and 12
        // px gives 1.0.
        const qreal pen = std::max<qreal>(1.0, rect.width() / 12.0);
        p.setPen(QPen(Qt::black, pen));
        p.setBrush(Qt::NoBrush);
        // Insetting by the full pen width keeps the whole stroke inside the image.
        p.drawEllipse(rect.adjusted(pen, pen, -pen, -pen));
        QFont font = p.font();
        // The letter is 55% of the image height, at least 1 pixel. For example, 16 px gives 8.8,
        // truncated to 8.
        font.setPixelSize(std::max(1, static_cast<int>(rect.height() * 0.55)));
        font.setBold(true);
        p.setFont(font);
        // Shows the name's first character in upper case, so "zap.fill" shows "Z"; an empty name
        // draws only the circle.
        p.drawText(rect, Qt::AlignCenter, symbol_.left(1).toUpper());
    }

    QString symbol_;
    std::optional<QColor> color_;
};

// `paths` with the data folders' subfolder `name` added (each once).
QStringList withDataFolders(QStringList paths, const QString& name) {
    // Every existing subfolder under the generic data locations is appended after the current
    // paths unless already present, so the earlier entries keep their priority.
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                           name, QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder)) paths << folder;
    }
    return paths;
}

// QIcon takes ownership of the new engine.
QIcon makeIcon(std::string_view symbol, std::optional<QColor> color) {
    // Runs before the engine exists, so its first theme lookup already sees the search paths and
    // theme name set up here.
    installIconTheme();
    return QIcon(new SymbolEngine(
        qtext(symbol), std::move(color)));
}

}  // namespace

// The same sorted array that find searches.
std::span<const SymbolEntry> symbolTable() { return kSymbols; }

bool isKnownSymbol(std::string_view symbol) { return find(symbol) != nullptr; }

QIcon symbolIcon(std::string_view symbol) { return makeIcon(symbol, std::nullopt); }

QIcon symbolIcon(std::string_view symbol, const QColor& color) { return makeIcon(symbol, color); }

void installIconTheme() {
    // call_once runs the setup a single time, even across threads, and later calls return at once.
    // That lets makeIcon call it for every icon.
    static std::once_flag once;
    std::call_once(once, [] {
        // The theme consulted when the current theme lacks a name.
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        // Without a desktop platform theme (offscreen) Qt searches only its resources.
        QIcon::setThemeSearchPaths(
            withDataFolders(QIcon::themeSearchPaths(), QStringLiteral("icons")));
        // Desktop entries may name an icon that sits only in the unthemed pixmaps folder.
        QIcon::setFallbackSearchPaths(
            withDataFolders(QIcon::fallbackSearchPaths(), QStringLiteral("pixmaps")));
        // No theme at all (offscreen): the fallback theme would not be consulted either.
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QIcon::fallbackThemeName());
    });
}

}  // namespace kelto::kit
