#pragma once

#include <QString>
#include <QToolButton>

namespace kelto::kit {

// A text button that reads as a link: the text alone, at its own size, in the palette's link
// colour, underlined under the pointer, with a pointing hand. Painted, not styled by a style
// sheet, so a screen full of them builds quickly.
QToolButton* linkButton(const QString& text, QWidget* parent = nullptr);

}  // namespace kelto::kit
