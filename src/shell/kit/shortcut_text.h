#pragma once

#include <QKeySequence>
#include <QString>

namespace kelto::kit {

// A help text whose catalogue text ends with its shortcut in modifier glyphs, "Go to today (⌘T)"
// or "Show or hide the inspector (⌥⌘I)", with the shortcut this program binds, as this desktop
// writes it, instead: "Go to today (Ctrl+T)". A text without such a parenthesised shortcut at its end gets one
// appended. Every screen's tooltips of actions with shortcuts go through here.
QString helpWithShortcut(const QString& text, const QKeySequence& keys);

}  // namespace kelto::kit
