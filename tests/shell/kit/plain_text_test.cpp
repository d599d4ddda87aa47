#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTextDocument>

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
