/*
 * Writes a help text's shortcut in this desktop's own notation, replacing a trailing Mac-glyph one
 * or appending one.
 */
#include "mainwindow/shortcut_text.h"

namespace kelto {

QString helpWithShortcut(const QString& text, const QKeySequence& keys) {
    const QString native = keys.toString(QKeySequence::NativeText);
    // Replaces only when the text ends with ')' and a ⌘ follows its last '('; "Go to today (⌘T)"
    // keeps "Go to today (" and gets "Ctrl+T)".
    const qsizetype open = text.lastIndexOf(u'(');
    if (open >= 0 && text.endsWith(u')') && text.indexOf(QChar(0x2318), open) >= 0)
        return text.left(open + 1) + native + u')';
    return text + QStringLiteral(" (") + native + u')';
}

}  // namespace kelto
