#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <Qt>

class QPainter;

#include <optional>
#include <string_view>

#include "shell/kit/painted_text.h"

// Fonts and colours the timeline painters share, taken once per paint from the widget's
// palette and the kit's text styles, so light and dark palettes both read well.
namespace kelto {

struct TimelineStyle {
    QFont caption;
    QFont captionSemibold;
    QFont captionDigits;
    QFont caption2Digits;
    QFont caption2;
    QColor text;
    QColor secondary;
    QColor accent;
    QColor gray;
    QColor red;
    // The faint fill of all-day chips.
    QColor quaternaryFill;

    static TimelineStyle from(const QPalette& palette);

    // `color` with its opacity multiplied by `opacity`.
    static QColor faded(QColor color, double opacity);
};

// The kit's painted text, which the timeline's painters use throughout.
using kit::drawTextLine;
using kit::oneLine;

}  // namespace kelto
