#include <gtest/gtest.h>

#include <QFont>
#include <QTextLayout>

#include <vector>

#include "shell/kit/bidi_isolate.h"

namespace kelto::kit {
namespace {

const QChar FSI(0x2068), PDI(0x2069), RLO(0x202E), LRE(0x202A), RLE(0x202B), PDF(0x202C),
    RLI(0x2067);

// The x of the cursor before each character, as Qt lays out the line left to right.
std::vector<qreal> cursorXs(const QString& text) {
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100'000);
    layout.endLayout();
    std::vector<qreal> xs;
    for (int i = 0; i <= text.size(); ++i) xs.push_back(line.cursorToX(i));
    return xs;
}

TEST(BidiIsolateTest, HostileOutsideTextNeverReordersOurs) {
    const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
    const QString hostile[] = {
        "Mail",
        "Q3 " + QString(RLO) + "gpj.exe report",
        // A stray terminator would end our isolate early and let the override run on.
        "x" + QString(PDI) + QString(RLO) + "evil",
        QString(PDI).repeated(3) + QString(RLO) + "evil",
        QString(RLI) + "open isolate " + hebrew,
        QString(LRE) + QString(RLE) + "nested" + QString(PDF),
        hebrew + " 2024",
        QString(RLO).repeated(200),
        "",
    };
    const QString ours = QString::fromUtf8(", 10:46\u202FPM\u201311:02\u202FPM (16m)");
    for (const QString& outside : hostile) {
        SCOPED_TRACE(outside.toStdString());
        const QString wrapped = isolated(outside);
        ASSERT_EQ(wrapped.front(), FSI);
        ASSERT_EQ(wrapped.back(), PDI);
        // Our isolate is closed by the last character and by nothing before it.
        std::vector<bool> open;
        for (qsizetype i = 0; i < wrapped.size(); ++i) {
            const char16_t c = wrapped[i].unicode();
            if (c == 0x2066 || c == 0x2067 || c == 0x2068) open.push_back(true);
            if (c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E) open.push_back(false);
            if (c == 0x202C && !open.empty() && !open.back()) open.pop_back();
            if (c == 0x2069) {
                while (!open.empty() && !open.back()) open.pop_back();
                ASSERT_FALSE(open.empty());
                open.pop_back();
                EXPECT_EQ(open.empty(), i == wrapped.size() - 1) << "closed at " << i;
            }
        }
        EXPECT_TRUE(open.empty());

        // Laid out, our text runs left to right after the outside text, character by character.
        const QString line = wrapped + ours;
        const auto xs = cursorXs(line);
        for (qsizetype i = wrapped.size() + 1; i < line.size(); ++i) {
            EXPECT_LT(xs[i - 1], xs[i]) << "at " << i - wrapped.size() << " of our text";
        }
    }
}

TEST(BidiIsolateTest, ALimitCapsTheTextInsideTheIsolate) {
    const QString wrapped = isolated(QString(5000, 'x') + QString(RLO), 400);
    EXPECT_EQ(wrapped.size(), 400 + 2);
    EXPECT_EQ(wrapped.back(), PDI);
    EXPECT_EQ(wrapped[wrapped.size() - 2], QChar(0x2026));
    EXPECT_EQ(isolated(std::string_view("Mail")), QString(FSI) + "Mail" + QString(PDI));
}

}  // namespace
}  // namespace kelto::kit
