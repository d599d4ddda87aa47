#pragma once

#include <QFont>

class QWidget;

// The few text sizes every screen uses, relative to the application font (the body size), so
// a user's larger desktop font scales them all.
namespace kelto::kit {

enum class TextStyle {
    largeTitle,   // 26 pt on a 13 pt body
    title,        // 22
    title2,       // 17
    title3,       // 15
    headline,     // 13, semibold
    body,         // 13
    callout,      // 12
    subheadline,  // 11
    footnote,     // 10
    caption,      // 10
    caption2,     // 10 (smaller on large bodies)
};

// How heavy a style is drawn; each style has its own weight (headline is semibold), which a
// caller may change.
enum class Weight {
    regular,
    medium,
    semibold,
    bold,
};

// The font of a style derived from `base` (the application font by default), at the style's
// weight or the one given.
QFont font(TextStyle style);
QFont font(TextStyle style, Weight weight);
QFont font(TextStyle style, const QFont& base);
QFont font(TextStyle style, Weight weight, const QFont& base);

// The same font with digits of one width, so counting clocks and columns of durations do not
// jitter: the font itself when its digits already are (most sans fonts), else the desktop's
// fixed-width font at the same size.
QFont monospacedDigits(const QFont& font);

// Sets a widget's font to a style.
void setTextStyle(QWidget* widget, TextStyle style);
void setTextStyle(QWidget* widget, TextStyle style, Weight weight);
// Draws a widget's text in the secondary colour (the palette's placeholder-text role), which
// follows light and dark palettes.
void setSecondary(QWidget* widget);

}  // namespace kelto::kit
