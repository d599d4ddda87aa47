#pragma once

#include <QColor>
#include <QIcon>

#include <optional>
#include <span>
#include <string_view>

// The symbols the screens name ("pause.circle", "folder", …) as icons of the desktop's icon
// theme (Adwaita as the fallback theme), or drawn by us where the theme has no match.
namespace kelto::kit {

struct SymbolEntry {
    std::string_view symbol;     // the name the screens use
    std::string_view themeName;  // the freedesktop icon name; empty when we draw it ourselves
};

// Every symbol the program uses, in name order.
std::span<const SymbolEntry> symbolTable();

// True when the symbol is in the table. Stored project icons that are not leave their square
// empty; the program's own symbols are always in it.
bool isKnownSymbol(std::string_view symbol);

// The symbol as an icon drawn in the application palette's window-text colour (its disabled
// colour when disabled, the highlighted-text colour in a selected row), or in `color`. Never null: a symbol the theme lacks is drawn from our own
// artwork, and a name outside the table as a lettered circle.
QIcon symbolIcon(std::string_view symbol);
QIcon symbolIcon(std::string_view symbol, const QColor& color);

// Makes the theme lookups work where the desktop sets no theme (offscreen, Xvfb). Idempotent;
// symbolIcon calls it.
void installIconTheme();

}  // namespace kelto::kit
