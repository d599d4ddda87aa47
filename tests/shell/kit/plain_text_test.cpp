#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QTextDocument>
#include <QToolTip>

#include "shell/kit/plain_text.h"

namespace kelto::kit {
namespace {

// What a user would read: the tooltip rendered as Qt renders it.
QString renderedToolTip(const QString& tip) {
    QTextDocument document;
    if (Qt::mightBeRichText(tip)) document.setHtml(tip);
    else document.setPlainText(tip);
    return document.toPlainText();
}

TEST(PlainTextTest, OutsideTextIsShownLiterally) {
    const QString texts[] = {"<b>x</b>", "R&D", "<img src=\"file:///etc/passwd\">", "a < b && c",
                             "&amp; entity", "two\nlines"};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QLabel* label = plainLabel(text);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
        delete label;

        const QString tip = tooltipText(text);
        EXPECT_FALSE(tip.contains("<b>") || tip.contains("<img"));
        EXPECT_EQ(renderedToolTip(tip), text);
    }
    EXPECT_TRUE(tooltipText({}).isEmpty());
}

TEST(PlainTextTest, TooltipsAreCappedAndShortLinesStayWhole) {
    const QString emoji = QString::fromUtf8("\U0001F600");
    struct Case {
        QString text;
        qsizetype shownLength;
    } cases[] = {
        {QString(100'000, 'x'), kTooltipLimit},
        {QString(kTooltipLimit, 'y'), kTooltipLimit},
        // A pair is never cut in half: the cut falls before it.
        {QString(kTooltipLimit - 2, 'z') + emoji.repeated(10), kTooltipLimit - 1},
    };
    for (const auto& c : cases) {
        const QString shown = renderedToolTip(tooltipText(c.text));
        EXPECT_EQ(shown.size(), c.shownLength);
        EXPECT_FALSE(shown.back().isHighSurrogate());
        if (c.text.size() > kTooltipLimit) {
            EXPECT_EQ(shown.back(), QChar(0x2026));
        }
    }

    // A tooltip as a block of the timeline shows it: one line, not broken inside its times.
    auto shownTip = [](const QString& text) -> QWidget* {
        QToolTip::showText(QPoint(200, 200), tooltipText(text));
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "qtooltip_label" && w->isVisible()) return w;
        }
        return nullptr;
    };
    QWidget* tip = shownTip(QString::fromUtf8(
        "Safari, Quarterly planning notes for the team, 10:46\u202FPM\u201310:46\u202FPM (1h 05m)"));
    ASSERT_TRUE(tip);
    const int height = tip->height();
    QWidget* oneWord = shownTip("x");
    ASSERT_TRUE(oneWord);
    EXPECT_EQ(height, oneWord->height());
    // A line longer than that wraps instead of making a window wider than the screen.
    tip = shownTip(QString("word ").repeated(150));
    ASSERT_TRUE(tip);
    EXPECT_LT(tip->width(), 3000);
    QToolTip::hideText();
}

TEST(PlainTextTest, LongWordsGetInvisibleBreaksBetweenWholeCharacters) {
    const QChar zwsp(0x200B);
    struct Case {
        QString text;
        int breaks;
    };
    const Case cases[] = {
        {"short words stay as they are", 0},
        {QString(24, 'x') + " " + QString(24, 'y'), 0},
        {QString(25, 'x'), 1},
        {"/home/ada/" + QString(60, 'a') + ".sqlite", 3},
        // Pairs (an emoji) and combining marks (e + U+0301) stay whole.
        {QString::fromUtf8("\U0001F600").repeated(30), 2},
        {QString::fromUtf8("e\u0301").repeated(30), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString shown = wrappableText(c.text);
        EXPECT_EQ(shown.count(zwsp), c.breaks);
        EXPECT_EQ(QString(shown).remove(zwsp), c.text);
        for (qsizetype i = shown.indexOf(zwsp); i >= 0; i = shown.indexOf(zwsp, i + 1)) {
            ASSERT_LT(i + 1, shown.size());
            EXPECT_FALSE(shown[i + 1].isLowSurrogate() || shown[i + 1].isMark());
        }
    }
}

TEST(PlainTextTest, AmpersandsSurviveActionAndCheckBoxTexts) {
    QAction action(mnemonicSafe("R&D && more"));
    EXPECT_EQ(action.text(), "R&&D &&&& more");
    // Qt removes one "&" of each pair when it shows the text in a menu.
    EXPECT_EQ(action.iconText(), "R&D && more");
    QCheckBox box(mnemonicSafe("Save & Quit"));
    EXPECT_TRUE(box.shortcut().isEmpty());
}

}  // namespace
}  // namespace kelto::kit
