/*
 * Every dialog is built by present(): a plain-text QMessageBox that deletes itself on close. It is
 * modal to its parent's window, or to the whole application when there is no parent, and is
 * widened to fit its title. Each public call adds its buttons, connects finished to the caller's
 * callbacks and opens the box through track(). track keeps every box in a static list of
 * QPointers, which openDialogs and answer read. confirm and alert store their go-ahead button in a
 * dynamic property, which answer(true) clicks.
 */
#include "shell/kit/dialog_presenter.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"

namespace kelto::kit {
namespace {

// Boxes already deleted through WA_DeleteOnClose are purged on each access, so the list holds only
// live boxes, oldest first in track order.
std::vector<QPointer<QMessageBox>>& openBoxes() {
    static std::vector<QPointer<QMessageBox>> boxes;
    std::erase_if(boxes, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    return boxes;
}

// Name of the dynamic property that holds the button answer(true) clicks.
const char* kConfirmButton = "keltoConfirmButton";

// The title bar's buttons and margins beside the title.
constexpr int kTitleBarChrome = 140;
// The narrowest and widest widths minimumWidth returns; a narrow screen lowers both.
constexpr int kNarrowest = 360;
constexpr int kWidest = 640;

QMessageBox* present(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                     const QString& message) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With no parent there is no window to be modal to, so the whole application is blocked
    // instead.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    // The message box applies its text format to the main text only: the message's label
    // would guess rich text and open the links it finds.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    // The message box sizes itself to its text at each show and ignores a minimum width; a
    // spacer as wide as the rule asks is what it measures.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    // With no screen at all, kWidest stands in for the screen width.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int width = DialogPresenter::minimumWidth(
        QFontMetrics(titleFont).horizontalAdvance(title),
        screen ? screen->availableGeometry().width() : kWidest);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // The spacer goes in a new bottom row that spans every column, so it sets the width
        // without displacing existing items.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

void track(QMessageBox* box) {
    openBoxes().emplace_back(box);
    box->open();
}

}  // namespace

QMessageBox* DialogPresenter::confirm(QWidget* parent, const Confirmation& confirmation,
                                      std::function<void()> onConfirm,
                                      std::function<void()> onCancel) {
    QMessageBox* box = present(parent, confirmation.destructive ? QMessageBox::Warning
                                                                : QMessageBox::Question,
                               confirmation.title, confirmation.message);
    QPushButton* go = box->addButton(mnemonicSafe(confirmation.confirmTitle),
                                     confirmation.destructive ? QMessageBox::DestructiveRole
                                                              : QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(mnemonicSafe(L("Cancel")), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Return and Escape both cancel rather
    // than go ahead.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setProperty(kConfirmButton, QVariant::fromValue(static_cast<QObject*>(go)));
    // The box is the connection's context, so the slot goes away with it. Any close other than a
    // click on `go`, including the window's close button, counts as cancel.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, go, onConfirm = std::move(onConfirm), onCancel = std::move(onCancel)] {
                         if (box->clickedButton() == go) {
                             if (onConfirm) onConfirm();
                         } else if (onCancel) {
                             onCancel();
                         }
                     });
    track(box);
    return box;
}

QMessageBox* DialogPresenter::ask(QWidget* parent, const Question& question,
                                  std::function<void(std::size_t choice)> onChoice) {
    QMessageBox* box = present(parent, QMessageBox::Question, question.title, question.message);
    std::vector<QPushButton*> buttons;
    for (const QString& choice : question.choices) {
        // onChoice gets the index of the clicked button in this vector, which follows the order of
        // question.choices.
        buttons.push_back(box->addButton(mnemonicSafe(choice), QMessageBox::AcceptRole));
    }
    QPushButton* cancel = box->addButton(mnemonicSafe(question.cancelTitle), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, buttons, onChoice = std::move(onChoice)] {
                         // Cancel, Escape or closing leaves clickedButton outside `buttons`, so
                         // nothing is called.
                         auto clicked = std::ranges::find(buttons, box->clickedButton());
                         if (clicked != buttons.end() && onChoice) {
                             onChoice(static_cast<std::size_t>(clicked - buttons.begin()));
                         }
                     });
    track(box);
    return box;
}

QMessageBox* DialogPresenter::alert(QWidget* parent, const QString& title, const QString& message,
                                    std::function<void()> onDismiss) {
    QMessageBox* box = present(parent, QMessageBox::Warning, title, message);
    QPushButton* ok = box->addButton(mnemonicSafe(L("OK")), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->setProperty(kConfirmButton, QVariant::fromValue(static_cast<QObject*>(ok)));
    // Runs however the alert closes, because OK is also the escape button.
    QObject::connect(box, &QMessageBox::finished, box, [onDismiss = std::move(onDismiss)] {
        if (onDismiss) onDismiss();
    });
    track(box);
    return box;
}

// Example: a 300-pixel title on a 1920-pixel screen gives widest 640 and clamp(440, 360, 640) =
// 440. On a 300-pixel screen both bounds become 300. A negative screen width is treated as 0.
int DialogPresenter::minimumWidth(int titleWidth, int screenWidth) {
    const int widest = std::max(0, std::min(kWidest, screenWidth));
    return std::clamp(titleWidth + kTitleBarChrome, std::min(kNarrowest, widest), widest);
}

std::vector<QMessageBox*> DialogPresenter::openDialogs() {
    std::vector<QMessageBox*> out;
    for (const auto& box : openBoxes()) {
        // Boxes that are closed but not yet deleted are still in the list; the visibility test
        // skips them.
        if (box->isVisible()) out.push_back(box);
    }
    return out;
}

bool DialogPresenter::answer(bool confirm) {
    const auto open = openDialogs();
    if (open.empty()) return false;
    QMessageBox* box = open.back();
    // ask() sets no such property, so answer(true) on a question finds no button and returns
    // false.
    auto* button = qobject_cast<QAbstractButton*>(box->property(kConfirmButton).value<QObject*>());
    // For cancel, the escape button is used: Cancel, or OK for an alert.
    if (!confirm) button = box->escapeButton();
    if (!button) return false;
    button->click();
    return true;
}

bool DialogPresenter::answer(const QString& buttonText) {
    const auto open = openDialogs();
    if (open.empty()) return false;
    for (QAbstractButton* button : open.back()->buttons()) {
        // The buttons carry the mnemonic-safe form of their text, so the search text is converted
        // the same way before comparing.
        if (button->text() == mnemonicSafe(buttonText)) {
            button->click();
            return true;
        }
    }
    return false;
}

}  // namespace kelto::kit
