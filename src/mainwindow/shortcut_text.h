#pragma once

#include <QKeySequence>
#include <QString>

namespace kelto {

// A help text whose keys are written with the Mac's glyphs, "Go to today (⌘T)", with the
// shortcut as this desktop writes it instead: "Go to today (Ctrl+T)". A text without a
// parenthesised shortcut at its end gets one appended.
QString helpWithShortcut(const QString& text, const QKeySequence& keys);

}  // namespace kelto
