/*
 * Puts the bound shortcut, written as this desktop writes it, into a help text: it replaces a
 * trailing parenthesised glyph shortcut, or is appended in new parentheses.
 */
#include "shell/kit/shortcut_text.h"

namespace kelto::kit {
namespace {

// The modifier glyphs ⌘ ⇧ ⌥ ⌃ the catalogue's texts write shortcuts with.
bool hasModifierGlyph(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2318 || u == 0x21E7 || u == 0x2325 || u == 0x2303) return true;
    }
    return false;
}

}  // namespace

QString helpWithShortcut(const QString& text, const QKeySequence& keys) {
    const QString native = keys.toString(QKeySequence::NativeText);
    const qsizetype open = text.lastIndexOf(u'(');
    // Only the last "(" counts, and it must hold a glyph. "Add (note) (⌘N)" keeps "Add (note) ("
    // and gets the native text and ")". "Open (recent)" has no glyph, so it gains a second pair.
    if (open >= 0 && text.endsWith(u')') && hasModifierGlyph(QStringView(text).mid(open)))
        return text.left(open + 1) + native + u')';
    return text + QStringLiteral(" (") + native + u')';
}

}  // namespace kelto::kit
