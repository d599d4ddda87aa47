#include "shell/kit/plain_text.h"

#include <QLabel>
#include <QTextDocument>

#include <algorithm>

namespace kelto::kit {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

void setPlainText(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString tooltipText(const QString& text) {
    if (text.isEmpty()) return {};
    const QString shown = cappedText(text, kTooltipLimit);
    // A tooltip label sizes rich text to a squarish block and so broke short lines, even inside
    // a time ("10:46 / PM"); only lines too long for one screen wrap.
    const auto lines = QStringView(shown).split(QLatin1Char('\n'));
    const bool allShort = std::all_of(lines.begin(), lines.end(), [](QStringView line) {
        return line.size() <= kTooltipUnwrappedLine;
    });
    // Escaped text alone would be guessed as plain and show its entities; a paragraph marks it
    // as rich text.
    if (!allShort) return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
    return QStringLiteral("<p style='white-space:pre'>") +
           shown.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) +
           QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) { widget->setToolTip(tooltipText(text)); }

QString wrappableText(const QString& text, int longestRun) {
    QString out;
    out.reserve(text.size() + text.size() / std::max(longestRun, 1));
    int run = 0;
    for (QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= longestRun && !c.isLowSurrogate() && !c.isMark()) {
            // Never between the halves of a pair or before a combining mark.
            out += QChar(0x200B);
            run = 0;
        }
        if (!c.isSpace()) ++run;
        out += c;
    }
    return out;
}

QString mnemonicSafe(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

}  // namespace kelto::kit
