/*
 * Checks how a project's swatch turns stored colour text into a colour and how it is drawn.
 * Invalid colour text falls back to a fixed gray. Each swatch is painted into a transparent image
 * the size of its frame. Pixels are then sampled to tell a filled dot, a gray symbol and an empty
 * frame apart.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "shell/kit/project_swatch.h"

namespace kelto::kit {
namespace {

// The fallback gray that invalid colour text must produce.
const QColor kGray(142, 142, 147);

TEST(ProjectSwatchTest, ColourOfTheStoredTextElseGray) {
    struct Case {
        const char* hex;
        QColor expected;
    };
    // Only six hex digits are accepted, with or without a leading '#' and in either case. Three,
    // five or seven digits, non-hex letters and leading spaces all give gray.
    const Case cases[] = {
        {"#FF8800", QColor(255, 136, 0)}, {"ff8800", QColor(255, 136, 0)},
        {"", kGray},                      {"#FFF", kGray},
        {"#FF880", kGray},                {"#FF88000", kGray},
        {"#GG0000", kGray},               {" #FF8800", kGray},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectSwatch::color(c.hex).rgb(), c.expected.rgb()) << c.hex;
    }
}

// The swatch drawn into an image of its frame.
QImage draw(const char* hex, std::optional<std::string> icon, double size) {
    // Truncated to whole pixels so that the image matches the rectangle that is painted.
    const int side = static_cast<int>(ProjectSwatch::frameSide(size));
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ProjectSwatch::paint(painter, QRectF(0, 0, side, side), hex, icon, size);
    return image;
}

// Counts the pixels drawn in nearly the given colour: alpha above 100 and each channel within 3 of
// the target.
int pixelsOf(const QImage& image, const QColor& color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Small symbols are all edges: antialiased pixels count when nearly the colour.
            n += p.alpha() > 100 && std::abs(p.red() - color.red()) < 4 &&
                 std::abs(p.green() - color.green()) < 4 && std::abs(p.blue() - color.blue()) < 4;
        }
    }
    return n;
}

// Sizes 8, 12 and 26 cover small, medium and large swatches.
TEST(ProjectSwatchTest, DotsSymbolsAndTheEmptySquareAtEachSize) {
    for (double size : {8.0, 12.0, 26.0}) {
        SCOPED_TRACE(size);
        Project project;
        project.colorHex = "#30A46C";
        ProjectSwatch widget(project, size);
        // The widget is one pixel larger than the swatch on every side: size 12 gives 14 by 14.
        EXPECT_EQ(widget.size(), QSize(int(size) + 2, int(size) + 2));

        const QImage dot = draw("#30A46C", std::nullopt, size);
        // With no symbol, the centre pixel must be exactly the project colour.
        EXPECT_EQ(dot.pixelColor(dot.width() / 2, dot.height() / 2), QColor("#30A46C"));
        // The dot fills its square: its edge midpoints are (nearly) covered.
        EXPECT_GT(dot.pixelColor(dot.width() / 2, 0).alpha(), 100);

        // Invalid colour text with a real symbol draws that symbol in gray.
        const QImage grayIcon = draw("nonsense", "folder", size);
        EXPECT_GT(pixelsOf(grayIcon, kGray), 0);
        // The symbol is smaller than the square: its corners stay clear.
        EXPECT_EQ(grayIcon.pixelColor(0, 0).alpha(), 0);

        // A symbol name that cannot be found draws nothing at all. The image must equal a fully
        // transparent image of the same size and format.
        const QImage unknown = draw("#30A46C", "no.such.symbol", size);
        EXPECT_EQ(unknown, [&] {
            QImage empty(unknown.size(), unknown.format());
            empty.fill(Qt::transparent);
            return empty;
        }());
    }
}

}  // namespace
}  // namespace kelto::kit
