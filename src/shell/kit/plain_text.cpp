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
    // Escaped text alone would be guessed as plain and show its entities; the converter escapes
    // and wraps it in a paragraph, which marks it as rich text.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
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
