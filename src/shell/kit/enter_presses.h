#pragma once

class QKeyEvent;
class QWidget;

namespace kelto::kit {

class FocusRing;

// Return and Enter (the keypad's too) act on the focused button within `within` as Space does:
// one click per press, however long the key is held. Buttons leave these keys to their parents
// outside dialogs, so `within` calls this from its keyPressEvent; true when the key was taken.
// Given a ring, only the button it is drawn around: a focus nobody sees is never pressed.
bool enterPressesFocusedButton(QWidget* within, QKeyEvent* event,
                               const FocusRing* shown = nullptr);

}  // namespace kelto::kit
