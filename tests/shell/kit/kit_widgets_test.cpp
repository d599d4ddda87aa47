/*
 * Checks the kit's widgets and painting helpers with real Qt widgets and images: eliding labels, a
 * scroll bar that reuses pictures, rounded fills, calls run after a paint, plain-text labels,
 * painted text direction, an icon-row delegate's accessory layout, share bars, stacked bar charts
 * and a busy indicator. Most tests compare rendered pixels, accessibility roles or model signals
 * against a plain Qt reference drawn the same way.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include <set>

#include "shell/kit/after_paint.h"
#include "shell/kit/bar_chart.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/colors.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/icon_row_delegate.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/painted_text.h"
#include "shell/kit/rounded_fill.h"
#include "shell/kit/share_bar.h"
#include "shell/kit/symbol_sentence.h"
#include "support/event_watch.h"

namespace kelto::kit {
namespace {

TEST(KitWidgetsTest, ElidedLabelCutsOutsideTextAndKeepsItWhole) {
    for (auto mode : {Qt::ElideRight, Qt::ElideMiddle}) {
        ElidedLabel label(mode);
        const QString path = QStringLiteral("<b>/home/someone/a/very/long/path/to/a/file.txt</b>");
        label.setFullText(path);
        label.show();
        // An 80-pixel width forces elision. The shown text gains an ellipsis, while fullText, the
        // accessible name and the tooltip keep the whole path, markup included, because the label
        // is plain text.
        label.resize(80, 20);
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_NE(label.text(), path);
        EXPECT_TRUE(label.text().contains(QChar(0x2026)));
        EXPECT_EQ(label.fullText(), path);
        EXPECT_EQ(label.accessibleName(), path);
        EXPECT_FALSE(label.toolTip().isEmpty());
        // Wide enough: the text shows whole and no tooltip repeats it.
        label.resize(2000, 20);
        EXPECT_EQ(label.text(), path);
        EXPECT_TRUE(label.toolTip().isEmpty());
    }
}

TEST(KitWidgetsTest, CachedScrollBarPaintsWhatTheStyleDrawsForEveryPosition) {
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int maximum;
        int pageStep;
        std::vector<int> values;  // again and in turn, so a kept picture is shown elsewhere
    };
    // Each case sets the cached bar and a plain QScrollBar to the same palette, size, range, page
    // step and value, and requires identical images for every value.
    const Case cases[] = {
        {Qt::Vertical, {15, 300}, 1000, 200, {0, 400, 0, 1000, 999, 1}},
        {Qt::Vertical, {15, 300}, 5000, 300, {0, 2500, 5000}},  // same bar, shorter slider
        {Qt::Vertical, {15, 120}, 100, 20, {0, 50, 100}},
        {Qt::Horizontal, {260, 15}, 1000, 200, {0, 400, 1000, 0}},
        {Qt::Vertical, {15, 300}, 0, 10, {0}},  // nothing to scroll
    };
    // Both a light and a dark window are tried, since the style draws from these colours. Button
    // is set along with Window.
    for (const QColor& window : {QColor(Qt::white), QColor(0x1e, 0x1e, 0x1e)}) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, window);
        for (const Case& c : cases) {
            CachedScrollBar cached(c.orientation);
            QScrollBar plain(c.orientation);
            std::vector<QImage> shown;
            for (int value : c.values) {
                for (QScrollBar* bar : {static_cast<QScrollBar*>(&cached), &plain}) {
                    bar->setPalette(palette);
                    bar->resize(c.size);
                    bar->setRange(0, c.maximum);
                    bar->setPageStep(c.pageStep);
                    bar->setValue(value);
                }
                // Converting both grabs to ARGB32 makes the comparison about pixels alone, not the
                // image format.
                shown.push_back(cached.grab().toImage().convertToFormat(QImage::Format_ARGB32));
                EXPECT_EQ(shown.back(), plain.grab().toImage().convertToFormat(QImage::Format_ARGB32))
                    << c.size.width() << "x" << c.size.height() << " to " << c.maximum << " at "
                    << value << " on " << window.name().toStdString();
            }
            // With more than two values the first two pictures must differ, which proves the bar
            // moved rather than showing one kept picture throughout.
            if (c.values.size() > 2) {
                EXPECT_NE(shown[0], shown[1]);
            }
        }
    }
}

TEST(KitWidgetsTest, RoundedFillOfAnySizeShowsTheWholeRoundedRectangle) {
    struct Case {
        QSize size;
        double radius;
        qreal ratio;
    };
    // The reference is QPainter's antialiased drawRoundedRect into the same image with a 10-pixel
    // margin on each side. A fractional radius, a device pixel ratio of 2, a zero radius and an
    // oversized radius must all match it.
    const Case cases[] = {
        {{120, 60}, 8, 1},    // kept whole
        {{500, 300}, 8, 1},   // corners and bands
        {{500, 300}, 10.5, 1},
        {{300, 97}, 8, 2},
        {{400, 200}, 0, 1},
        {{260, 260}, 200, 1},  // radius past half the side: drawn whole
    };
    const QColor colour(40, 80, 200, 90);
    for (const Case& c : cases) {
        const auto render = [&](bool reference) {
            QImage image(QSize(c.size.width() + 20, c.size.height() + 20) * c.ratio,
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(QColor(250, 240, 230));
            QPainter painter(&image);
            const QRect rect(QPoint(10, 10), c.size);
            if (reference) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                painter.drawRoundedRect(QRectF(rect), c.radius, c.radius);
            } else {
                paintRoundedFill(painter, rect, colour, c.radius);
            }
            return image;
        };
        const QImage shown = render(false);
        const QImage expected = render(true);
        // worst is the largest difference in any colour channel over the whole image, margin
        // included.
        int worst = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        // Blending a kept corner rounds once more than drawing it.
        EXPECT_LE(worst, 1) << c.size.width() << "x" << c.size.height() << " r" << c.radius << " @"
                            << c.ratio;
    }
}

TEST(KitWidgetsTest, AfterPaintRunsTheLatestCallInATurnAfterThePaint) {
    QWidget page;
    std::vector<std::string> order;
    testing::RunOnEvent paints(&page, QEvent::Paint, [&] { order.push_back("paint"); });
    // AfterPaint holds one call to run after the page next paints. Arming again replaces the
    // pending call.
    AfterPaint after(&page);

    // Not shown: nothing will paint, so the call is posted at once.
    after.arm([&] { order.push_back("hidden"); });
    EXPECT_TRUE(order.empty()) << "never in the arming turn";
    QTRY_COMPARE_WITH_TIMEOUT(order, std::vector<std::string>{"hidden"}, 2000);

    order.clear();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Waits out the paints caused by showing the page, so they do not count as the paint the next
    // arms wait for.
    QTRY_VERIFY_WITH_TIMEOUT(!order.empty(), 2000);
    order.clear();
    after.arm([&] { order.push_back("first"); });
    after.arm([&] { order.push_back("latest"); });
    EXPECT_TRUE(after.armed());
    page.update();
    QTRY_VERIFY_WITH_TIMEOUT(!after.armed(), 2000);
    // Only the latest armed call runs, and only after the paint that update triggered.
    EXPECT_EQ(order, (std::vector<std::string>{"paint", "latest"}));

    after.arm([&] { order.push_back("dropped"); });
    // disarm drops the pending call, so nothing follows the repaint below.
    after.disarm();
    page.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(order.back(), "paint");
}

TEST(KitWidgetsTest, SymbolSentenceShowsOutsideTextLiterally) {
    SymbolSentence sentence;
    sentence.setSymbol("lock.shield");
    // Markup-like text must appear as written, so the sentence label is plain text and wraps
    // words.
    sentence.setText(QStringLiteral("<img src=x> & more"));
    EXPECT_EQ(sentence.sentence()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sentence.sentence()->wordWrap());
    EXPECT_EQ(sentence.symbol(), "lock.shield");
}

TEST(KitWidgetsTest, InlineErrorShowsOnlyWithAnErrorInThePalettesRed) {
    QWidget form;
    auto* error = new InlineError(&form);
    form.show();
    EXPECT_FALSE(error->isVisible());
    error->setError(QStringLiteral("Couldn't write <file>"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    // The error text takes namedColor red from the form's palette and switches to the dark variant
    // when the form's window turns dark.
    EXPECT_EQ(error->palette().color(QPalette::WindowText),
              namedColor(NamedColor::red, form.palette()));
    QPalette dark = form.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    form.setPalette(dark);
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(255, 69, 58));
    error->clear();
    EXPECT_FALSE(error->isVisible());
}

// A painted label stands alone, so its own letters set its direction, not the widget's: a time
// keeps reading "3:15 PM" in a right-to-left window (not "PM 3:15"), a Hebrew title reads right
// to left in a left-to-right one, and an isolated outside name does not turn our text round.
TEST(KitWidgetsTest, PaintedTextReadsInItsOwnDirection) {
    // painted renders one line either with plain QPainter::drawText in a chosen direction or with
    // drawTextAt. The plain drawing in the text's own direction is the reference.
    auto painted = [](Qt::LayoutDirection direction, const QString& text, bool plain) {
        QImage image(240, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setLayoutDirection(direction);
        painter.setPen(Qt::black);
        if (plain) painter.drawText(QPointF(4, 20), text);
        else drawTextAt(painter, QPointF(4, 20), text);
        return image;
    };
    const auto other = [](Qt::LayoutDirection d) {
        return d == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
    };
    const struct {
        QString text;
        Qt::LayoutDirection own;
    } cases[] = {
        {QStringLiteral("3:15 PM"), Qt::LeftToRight},
        {QStringLiteral("10 AM–11 AM"), Qt::LeftToRight},
        {QStringLiteral("שלום 42 world"), Qt::RightToLeft},
        {QStringLiteral("⁨שלום⁩ — Browser"), Qt::LeftToRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage expected = painted(c.own, c.text, true);
        // The case shows something: the other direction reorders it.
        ASSERT_NE(expected, painted(other(c.own), c.text, true));
        // drawTextAt must reproduce that reference whatever the painter's layout direction.
        for (auto widget : {Qt::LeftToRight, Qt::RightToLeft}) {
            EXPECT_EQ(painted(widget, c.text, false), expected);
        }
    }
}

// The accessory (the Apps list's sparkline) sits before the trailing figure on the row's trailing
// side, mirrored right to left, and gives way in a row too narrow to leave the name its room.
TEST(KitWidgetsTest, IconRowPlacesItsAccessoryOnlyWhereTheTextKeepsItsRoom) {
    std::optional<QRect> drawn;
    // The accessory callback only records the box it is given, so drawn tells whether and where
    // the accessory would be drawn.
    IconRowDelegate delegate({.iconSize = 20,
                              .spacing = 10,
                              .trailingMinWidth = 50,
                              .accessorySize = QSize(60, 16),
                              .textMinWidth = 80,
                              .accessory = [&](QPainter&, const QRect& box,
                                               const QModelIndex&) { drawn = box; }});
    QStandardItemModel rows;
    rows.appendRow(new QStandardItem(QStringLiteral("Text Editor")));
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&](int width, Qt::LayoutDirection direction) {
        drawn.reset();
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 40);
        option.direction = direction;
        option.font = QApplication::font();
        option.palette = QApplication::palette();
        QPainter painter(&image);
        painter.setLayoutDirection(direction);
        delegate.paint(&painter, option, rows.index(0, 0));
    };
    // The row's text room: width - 12 padding - 30 icon - 60 figure = width - 102; the accessory
    // takes 70 of it. It ends 6 padding + 60 figure from the trailing edge.
    const int enough = 102 + 70 + 80;
    // At width 252 the right edge is 252 - 1 - 66 = 185. At 251 the text would keep only 79 of its
    // 80 pixels, so the accessory is dropped.
    paint(enough, Qt::LeftToRight);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->right(), enough - 1 - 6 - 60);
    paint(enough - 1, Qt::LeftToRight);
    EXPECT_FALSE(drawn.has_value());
    paint(enough, Qt::RightToLeft);
    ASSERT_TRUE(drawn.has_value());
    // Right to left mirrors the layout: the accessory's left edge sits 66 from the row's left.
    EXPECT_EQ(drawn->left(), 6 + 60);
}

TEST(KitWidgetsTest, ShareBarGrowsFromTheLeadingEdge) {
    // A quarter share in a 200-wide bar: the capsule starts at the leading edge and is narrower
    // than half the bar.
    ShareBar bar(0.25, Qt::red);
    bar.resize(200, ShareBar::kHeight);
    const QRectF leftToRight = bar.capsule();
    EXPECT_EQ(leftToRight.left(), 0);
    EXPECT_LT(leftToRight.width(), 100);
    bar.setLayoutDirection(Qt::RightToLeft);
    // In right-to-left layout the capsule ends at the right edge and keeps the same width.
    EXPECT_EQ(bar.capsule().right(), 200);
    EXPECT_EQ(bar.capsule().width(), leftToRight.width());
}

TEST(KitWidgetsTest, BarChartStacksSegmentsOnWholePixelsWithoutBlendedSeams) {
    const QColor red(255, 0, 0), blue(0, 0, 255);
    BarChart chart;
    // Odd values and widths put the edges between pixels.
    chart.setData({.columns = {{.label = {}, .segments = {{1.3, red}, {2.9, blue}}},
                               {.label = {}, .segments = {{0.7, blue}, {3.1, red}}},
                               {.label = {}, .segments = {{2.2, red}}}},
                   .legend = {},
                   .valueTitle = {}});
    chart.setPlotHeight(97);
    chart.resize(203, chart.heightForWidth(203));
    QImage picture(chart.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    chart.render(&picture);
    for (std::size_t i = 0; i < chart.data().columns.size(); ++i) {
        // Each column's rectangle is rounded outward and clipped to the image before it is
        // scanned.
        const QRect column = chart.columnRect(i).toAlignedRect().intersected(picture.rect());
        std::set<QRgb> colours;
        for (int y = column.top(); y <= column.bottom(); ++y) {
            for (int x = column.left(); x <= column.right(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                // Grid lines and the background may show through; nothing mixes two segments.
                if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) colours.insert(pixel);
            }
        }
        std::set<QRgb> expected;
        for (const auto& segment : chart.data().columns[i].segments) expected.insert(segment.color.rgb());
        // A column's non-gray pixels must be exactly its segments' colours. An antialiased seam
        // would add a mixed red-blue pixel to the set.
        EXPECT_EQ(colours, expected) << i;
    }
}

TEST(KitWidgetsTest, BusyIndicatorIsAProgressBarThatTurnsOnlyWhileShown) {
    QWidget page;
    auto* busy = new BusyIndicator(BusyIndicator::Size::regular, &page);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(busy);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);

    int paints = 0;
    testing::RunOnEvent counter(busy, QEvent::Paint, [&] { ++paints; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // At least three paints, then a grab that changes, show that the indicator animates while
    // visible.
    QTRY_VERIFY_WITH_TIMEOUT(paints >= 3, 2000);
    const QImage turning = busy->grab().toImage();
    QTRY_VERIFY_WITH_TIMEOUT(busy->grab().toImage() != turning, 2000);

    page.hide();
    QCoreApplication::processEvents();
    // Counting restarts once the hide has been processed. 300 ms with no paint shows that the
    // animation stops while hidden.
    paints = 0;
    QTest::qWait(300);
    EXPECT_EQ(paints, 0);
}

}  // namespace
}  // namespace kelto::kit
