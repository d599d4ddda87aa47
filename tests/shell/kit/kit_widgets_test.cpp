#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <set>

#include "shell/kit/bar_chart.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/colors.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/symbol_sentence.h"

namespace kelto::kit {
namespace {

TEST(KitWidgetsTest, ElidedLabelCutsOutsideTextAndKeepsItWhole) {
    for (auto mode : {Qt::ElideRight, Qt::ElideMiddle}) {
        ElidedLabel label(mode);
        const QString path = QStringLiteral("<b>/home/someone/a/very/long/path/to/a/file.txt</b>");
        label.setFullText(path);
        label.show();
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
    CachedScrollBar cached(Qt::Vertical);
    QScrollBar plain(Qt::Vertical);
    std::vector<QImage> pictures;
    for (int value : {0, 400, 0, 1000}) {
        for (QScrollBar* bar : {static_cast<QScrollBar*>(&cached), &plain}) {
            bar->resize(15, 300);
            bar->setRange(0, 1000);
            bar->setPageStep(200);
            bar->setValue(value);
        }
        const QImage shown = cached.grab().toImage();
        EXPECT_EQ(shown, plain.grab().toImage()) << value;
        pictures.push_back(shown);
    }
    // A cached picture is never shown for another position.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_EQ(pictures[0], pictures[2]);
    EXPECT_NE(pictures[1], pictures[3]);
}

TEST(KitWidgetsTest, SymbolSentenceShowsOutsideTextLiterally) {
    SymbolSentence sentence;
    sentence.setSymbol("lock.shield");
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
    EXPECT_EQ(error->palette().color(QPalette::WindowText),
              namedColor(NamedColor::red, form.palette()));
    QPalette dark = form.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    form.setPalette(dark);
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(255, 69, 58));
    error->clear();
    EXPECT_FALSE(error->isVisible());
}

TEST(KitWidgetsTest, BarChartStacksSegmentsOnWholePixelsWithoutBlendedSeams) {
    const QColor red(255, 0, 0), blue(0, 0, 255);
    BarChart chart;
    // Odd values and widths put the edges between pixels.
    chart.setData({.columns = {{.segments = {{1.3, red}, {2.9, blue}}},
                               {.segments = {{0.7, blue}, {3.1, red}}},
                               {.segments = {{2.2, red}}}}});
    chart.setPlotHeight(97);
    chart.resize(203, chart.heightForWidth(203));
    QImage picture(chart.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    chart.render(&picture);
    for (std::size_t i = 0; i < chart.data().columns.size(); ++i) {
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
    struct Counter : QObject {
        int* paints;
        explicit Counter(int* p) : paints(p) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } counter(&paints);
    busy->installEventFilter(&counter);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY_WITH_TIMEOUT(paints >= 3, 2000);
    const QImage turning = busy->grab().toImage();
    QTRY_VERIFY_WITH_TIMEOUT(busy->grab().toImage() != turning, 2000);

    page.hide();
    QCoreApplication::processEvents();
    paints = 0;
    QTest::qWait(300);
    EXPECT_EQ(paints, 0);
}

}  // namespace
}  // namespace kelto::kit
