#pragma once

#include <QString>
#include <Qt>
#include "shell/kit/capped_text.h"

class QLabel;
class QWidget;

// Outside text (titles, names, paths, addresses, errors) shown without markup or mnemonics.
// QLabel, tooltips and QMessageBox guess rich text ("<b>Inbox</b> - Mail" would render bold, an
// "<img src=…>" would load), and "&" in action and check-box texts marks a shortcut key.
namespace kelto::kit {

// A label that shows its text literally.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// Makes an existing label show its text literally and sets it.
void setPlainText(QLabel* label, const QString& text);


// The most a tooltip shows of a text, and the longest line it keeps on one line.
inline constexpr qsizetype kTooltipLimit = 1000;
inline constexpr qsizetype kTooltipUnwrappedLine = 120;

// Tooltip markup that shows `text` literally (line breaks kept), capped at kTooltipLimit; lines
// up to kTooltipUnwrappedLine characters are never wrapped. Empty for an empty text, so no
// tooltip is shown.
QString tooltipText(const QString& text);
// Sets a widget's tooltip to `text`, shown literally.
void setPlainToolTip(QWidget* widget, const QString& text);

// `text` with an invisible break opportunity (U+200B) inside every run of more than
// `longestRun` characters without white space, so a wrapping label breaks a long path, address
// or file name instead of cutting it off (QLabel wraps at word boundaries only). For display
// only: the result is not the text itself.
QString wrappableText(const QString& text, int longestRun = 24);

// A text for QAction, QCheckBox, QPushButton or a tab: every "&" doubled so it shows as "&"
// instead of underlining the next letter.
QString mnemonicSafe(const QString& text);

}  // namespace kelto::kit
