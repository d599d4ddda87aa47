/*
 * Turns a text style into a font by scaling the base font's point size by the style's size on a
 * 13-point body and setting a weight. It also checks whether a font's digits share one width, and
 * returns the desktop's fixed-width font when they do not.
 */
#include "shell/kit/text_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>

namespace kelto::kit {
namespace {

struct StyleMetrics {
    double points;  // on a 13-point body
    Weight weight;
};

// The trailing return covers a value outside the enum and gives body metrics.
StyleMetrics metrics(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return {26, Weight::regular};
        case TextStyle::title: return {22, Weight::regular};
        case TextStyle::title2: return {17, Weight::regular};
        case TextStyle::title3: return {15, Weight::regular};
        case TextStyle::headline: return {13, Weight::semibold};
        case TextStyle::body: return {13, Weight::regular};
        case TextStyle::callout: return {12, Weight::regular};
        case TextStyle::subheadline: return {11, Weight::regular};
        case TextStyle::footnote: return {10, Weight::regular};
        case TextStyle::caption: return {10, Weight::regular};
        case TextStyle::caption2: return {10, Weight::regular};
    }
    return {13, Weight::regular};
}

QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
        case Weight::regular: return QFont::Normal;
        case Weight::medium: return QFont::Medium;
        case Weight::semibold: return QFont::DemiBold;
        case Weight::bold: return QFont::Bold;
    }
    return QFont::Normal;
}

}  // namespace

QFont font(TextStyle style) { return font(style, QApplication::font()); }

QFont font(TextStyle style, Weight weight) {
    return font(style, weight, QApplication::font());
}

QFont font(TextStyle style, const QFont& base) {
    return font(style, metrics(style).weight, base);
}

QFont font(TextStyle style, Weight weight, const QFont& base) {
    QFont out = base;
    // A base sized in pixels reports -1 points, so 10 points is used as the body. On an 11-point
    // base, title (22) becomes 18.6 and caption (10) 8.46. On a 9-point base, caption comes to
    // 6.92 and is raised to 7.
    const double basePoints = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    // Small styles never drop below legibility on small desktop fonts.
    out.setPointSizeF(std::max(7.0, basePoints * metrics(style).points / 13.0));
    // The weight passed in wins; the overloads without one pass the style's own weight.
    out.setWeight(qtWeight(weight));
    return out;
}

QFont monospacedDigits(const QFont& font) {
    const QFontMetricsF fm(font);
    const double zero = fm.horizontalAdvance(QLatin1Char('0'));
    bool tabular = true;
    // Stops at the first digit whose advance differs from that of '0'. qFuzzyCompare lets nearly
    // equal fractional advances count as equal.
    for (char d = '1'; d <= '9' && tabular; ++d) {
        tabular = qFuzzyCompare(fm.horizontalAdvance(QLatin1Char(d)), zero);
    }
    if (tabular) return font;
    // The fixed font takes the caller's point size, or keeps its own when the caller's font is
    // sized in pixels. It also takes the caller's weight.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : fixed.pointSizeF());
    fixed.setWeight(font.weight());
    return fixed;
}

void setTextStyle(QWidget* widget, TextStyle style) { widget->setFont(font(style)); }

void setTextStyle(QWidget* widget, TextStyle style, Weight weight) {
    widget->setFont(font(style, weight));
}

// Only the foreground role changes, so the colour is looked up in the palette at paint time and
// follows later palette changes.
void setSecondary(QWidget* widget) { widget->setForegroundRole(QPalette::PlaceholderText); }

}  // namespace kelto::kit
