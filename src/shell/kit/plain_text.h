#pragma once

#include <QString>
#include <Qt>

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

// Tooltip markup that shows `text` literally (line breaks kept); empty for an empty text, so
// no tooltip is shown.
QString tooltipText(const QString& text);
// Sets a widget's tooltip to `text`, shown literally.
void setPlainToolTip(QWidget* widget, const QString& text);

// A text for QAction, QCheckBox, QPushButton or a tab: every "&" doubled so it shows as "&"
// instead of underlining the next letter.
QString mnemonicSafe(const QString& text);

}  // namespace kelto::kit
