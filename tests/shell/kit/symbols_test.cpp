/*
 * Checks the table that maps symbol names to icons. The table must be sorted with no duplicates.
 * Each entry must resolve to a theme icon or to built-in artwork that actually draws. Unknown or
 * empty names must still draw something, and icons must use the requested colour, or the palette's
 * window-text colour when none is given.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <algorithm>

#include "shell/kit/symbol_artwork.h"
#include "shell/kit/symbols.h"

namespace kelto::kit {
namespace {

// Pixels that are not transparent: a drawn icon has some.
int inkedPixels(const QIcon& icon, int size = 24) {
    // Renders the icon at the given size and counts every pixel that is not fully transparent.
    const QImage image = icon.pixmap(size, size).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    }
    return inked;
}

// Entries must be in strictly ascending order by symbol name.
TEST(SymbolsTest, TableIsSortedWithoutDuplicates) {
    const auto table = symbolTable();
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](auto& a, auto& b) { return a.symbol < b.symbol; }));
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end(),
                                 [](auto& a, auto& b) { return a.symbol == b.symbol; }),
              table.end());
}

TEST(SymbolsTest, EverySymbolHasAThemeIconOrOurArtwork) {
    // Installs the icon theme before the test checks which theme icons exist.
    installIconTheme();
    for (const auto& entry : symbolTable()) {
        SCOPED_TRACE(std::string(entry.symbol));
        const QString themeName = QString::fromLatin1(entry.themeName.data(),
                                                      static_cast<qsizetype>(entry.themeName.size()));
        // An entry with an empty theme name must have built-in artwork. Otherwise the theme must
        // provide an icon with that name.
        EXPECT_TRUE(entry.themeName.empty() ? symbolArtwork(entry.symbol).has_value()
                                            : QIcon::hasThemeIcon(themeName));
        const QIcon icon = symbolIcon(entry.symbol);
        EXPECT_FALSE(icon.isNull());
        // More than 10 inked pixels at 24 by 24 counts as a drawn icon rather than a blank one.
        EXPECT_GT(inkedPixels(icon), 10);
    }
}

TEST(SymbolsTest, ZoomSymbolsAreMagnifiersNotFilledSquares) {
    // A magnifier leaves the corners away from its handle empty; a square button fills them.
    for (const char* symbol : {"minus.magnifyingglass", "plus.magnifyingglass"}) {
        const QImage image = symbolIcon(symbol).pixmap(16, 16).toImage();
        // Corners far from the handle, near the top-right and bottom-left, must stay fully
        // transparent at 16 by 16.
        for (QPoint corner : {QPoint(14, 1), QPoint(1, 14), QPoint(14, 2), QPoint(2, 14)}) {
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << symbol << " at " << corner.x() << ","
                                                      << corner.y();
        }
        // The bottom-right corner, where the handle ends, must have some ink.
        EXPECT_GT(qAlpha(image.pixel(15, 15)) + qAlpha(image.pixel(14, 14)), 0) << symbol;
    }
}

TEST(SymbolsTest, UnknownNamesAreNeverBlank) {
    EXPECT_FALSE(isKnownSymbol("no.such.symbol"));
    EXPECT_TRUE(isKnownSymbol("pause.circle"));
    // Both an unknown name and an empty name still draw more than 10 pixels.
    EXPECT_GT(inkedPixels(symbolIcon("no.such.symbol")), 10);
    EXPECT_GT(inkedPixels(symbolIcon("")), 10);
}

TEST(SymbolsTest, DrawnInTheRequestedColourOrThePalettesText) {
    auto dominant = [](const QIcon& icon) {
        const QImage image = icon.pixmap(32, 32).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Takes the first fully opaque pixel, so edge pixels blended by antialiasing are
                // skipped.
                if (qAlpha(p) == 255) return QColor(p);
            }
        }
        return QColor();
    };
    EXPECT_EQ(dominant(symbolIcon("folder", QColor("#ff8800"))), QColor("#ff8800"));

    // The application palette is saved and restored afterwards so that the tests that follow see
    // the original colours.
    const QPalette saved = QGuiApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::WindowText, QColor("#eeeeee"));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(dominant(symbolIcon("folder")), QColor("#eeeeee"));
    QGuiApplication::setPalette(saved);
}

}  // namespace
}  // namespace kelto::kit
