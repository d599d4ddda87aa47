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
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return {26, QFont::Normal};
        case TextStyle::title: return {22, QFont::Normal};
        case TextStyle::title2: return {17, QFont::Normal};
        case TextStyle::title3: return {15, QFont::Normal};
        case TextStyle::headline: return {13, QFont::DemiBold};
        case TextStyle::body: return {13, QFont::Normal};
        case TextStyle::callout: return {12, QFont::Normal};
        case TextStyle::subheadline: return {11, QFont::Normal};
        case TextStyle::footnote: return {10, QFont::Normal};
        case TextStyle::caption: return {10, QFont::Normal};
        case TextStyle::caption2: return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

}  // namespace

QFont font(TextStyle style) { return font(style, QApplication::font()); }

QFont font(TextStyle style, const QFont& base) {
    const StyleMetrics m = metrics(style);
    QFont out = base;
    const double basePoints = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    // Small styles never drop below legibility on small desktop fonts.
    out.setPointSizeF(std::max(7.0, basePoints * m.points / 13.0));
    out.setWeight(m.weight);
    return out;
}

QFont monospacedDigits(const QFont& font) {
    const QFontMetricsF fm(font);
    const double zero = fm.horizontalAdvance(QLatin1Char('0'));
    bool tabular = true;
    for (char d = '1'; d <= '9' && tabular; ++d) {
        tabular = qFuzzyCompare(fm.horizontalAdvance(QLatin1Char(d)), zero);
    }
    if (tabular) return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : fixed.pointSizeF());
    fixed.setWeight(font.weight());
    return fixed;
}

void setTextStyle(QWidget* widget, TextStyle style) { widget->setFont(font(style)); }

void setSecondary(QWidget* widget) { widget->setForegroundRole(QPalette::PlaceholderText); }

}  // namespace kelto::kit
