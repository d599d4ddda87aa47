#include "shell/kit/plain_text.h"

#include <QLabel>
#include <QTextDocument>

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

QString mnemonicSafe(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

}  // namespace kelto::kit
