#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QMessageBox;
class QWidget;

namespace kelto::kit {

// Confirmations and alerts as window-modal message boxes opened with open(), never exec(), so
// no nested event loop runs while they are up. Texts are shown as plain text. The answer comes
// back through the callbacks; tests find the open dialogs here and answer them.
class DialogPresenter {
public:
    struct Confirmation {
        QString title;
        QString message;       // may be empty
        QString confirmTitle;  // the button that goes ahead ("Delete", "Remove")
        bool destructive = false;
    };

    // Asks for confirmation over `parent`'s window. `onConfirm` runs when the user confirms,
    // `onCancel` (if given) when the dialog is cancelled or closed any other way.
    static QMessageBox* confirm(QWidget* parent, const Confirmation& confirmation,
                                std::function<void()> onConfirm,
                                std::function<void()> onCancel = {});

    // Asks a question with several answers, in order, and a cancelling one last. `onChoice` gets
    // the index of the answer taken; cancelling or closing calls nothing.
    struct Question {
        QString title;
        QString message;
        std::vector<QString> choices;
        QString cancelTitle;
    };
    static QMessageBox* ask(QWidget* parent, const Question& question,
                            std::function<void(std::size_t choice)> onChoice);

    // Shows an alert with one "OK" button; `onDismiss` runs when it closes.
    static QMessageBox* alert(QWidget* parent, const QString& title, const QString& message,
                              std::function<void()> onDismiss = {});

    // The dialogs open right now, oldest first.
    static std::vector<QMessageBox*> openDialogs();
    // Answers the newest open dialog: the confirm button (or OK) when `confirm` is true, else
    // cancel. False when no dialog is open.
    static bool answer(bool confirm);
    // Clicks the newest open dialog's button with this text. False when there is none.
    static bool answer(const QString& buttonText);

    // How wide a dialog is at least: wide enough for the desktop to show its title whole in
    // the title bar beside its buttons (`titleWidth` in pixels), never narrower than a readable
    // column, never wider than a wide one or the screen.
    static int minimumWidth(int titleWidth, int screenWidth);
};

}  // namespace kelto::kit
