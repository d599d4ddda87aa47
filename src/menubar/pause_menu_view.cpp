/*
 * Builds the pause section of the popover: a "Resume Tracking" row, a "Pause Tracking" header and
 * the indented list of choices. Clicks go to PauseMenuModel, and render applies the model's state
 * at each changed. It also shows and hides rows, and moves the focus off any row that is about to
 * disappear.
 */
#include "menubar/pause_menu_view.h"

#include <QEvent>
#include <QVBoxLayout>

#include "menubar/menu_row.h"
#include "menubar/pause_menu_model.h"
#include "shell/kit/localization.h"

namespace kelto {

using kit::L;

PauseMenuView::PauseMenuView(PauseMenuModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    resume_ = new MenuRow(L("Resume Tracking"), "play.circle", this);
    connect(resume_, &MenuRow::clicked, &model_, &PauseMenuModel::resume);
    column->addWidget(resume_);

    header_ = new MenuRow(L("Pause Tracking"), "pause.circle", this);
    connect(header_, &MenuRow::clicked, &model_, &PauseMenuModel::toggleExpanded);
    column->addWidget(header_);

    list_ = new QWidget(this);
    auto* rows = new QVBoxLayout(list_);
    rows->setSpacing(6);
    for (PauseChoice choice : kPauseChoices) {
        auto* row = new MenuRow(L(title(choice)), {}, list_);
        // The model is the context object, so the connection ends with whichever of the row or the
        // model goes first.
        connect(row, &MenuRow::clicked, &model_, [this, choice] { model_.pause(choice); });
        rows->addWidget(row);
        choices_.push_back(row);
    }
    column->addWidget(list_);
    // Called once here and again at each layout direction change.
    indentChoices();

    connect(&model_, &PauseMenuModel::changed, this, &PauseMenuView::render);
    render();
}

void PauseMenuView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) indentChoices();
    QWidget::changeEvent(event);
}

void PauseMenuView::indentChoices() {
    constexpr int kIndent = 26;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // For example, left to right the margins are (26, 0, 0, 0), and right to left they are (0, 0,
    // 26, 0).
    list_->layout()->setContentsMargins(rightToLeft ? 0 : kIndent, 0, rightToLeft ? kIndent : 0, 0);
}

void PauseMenuView::render() {
    const auto& state = model_.state();
    MenuRow* shown = state.paused ? resume_ : header_;
    QWidget* hidden = state.paused ? header_ : resume_;
    // The replacement row is shown before the focus moves, because a hidden widget cannot take the
    // focus.
    shown->setVisible(true);
    // A focused row that goes hands the focus to the row in its place (Qt would move it to the
    // next control down). These rows take the focus from the keyboard only: it stays shown.
    QWidget* focused = window()->focusWidget();
    // The list goes whenever a pause runs, even if it was expanded, because the paused menu is
    // only the Resume row.
    const bool listGoes = state.paused || !state.expanded;
    if (focused && (focused == hidden || (listGoes && list_->isAncestorOf(focused)))) {
        shown->setFocus(Qt::TabFocusReason);
    }
    // The other row is hidden only after the focus has left it.
    hidden->setVisible(false);
    // The same chevron turns to point down while the list is open.
    header_->setTrailingSymbol("chevron.right", state.expanded);
    header_->setAccessibleDescription(state.expanded ? L("Expanded") : L("Collapsed"));
    list_->setVisible(!listGoes);
}

}  // namespace kelto
