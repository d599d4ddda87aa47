/*
 * Builds the window's period controls into a given toolbar and keeps them in step with a
 * MainWindowModel. The constructor adds Previous, the date button, Next, a segmented period picker
 * between two expanding spacers, and Today, and connects each to a model action. refresh then
 * reads the arrow tooltips, enabled states, the date title, the picker's visibility and its
 * selection back from the model after every change. The date button opens a popover, and a second
 * click closes it.
 */
#include "mainwindow/period_toolbar.h"

#include <QAction>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

#include "core/text.h"
#include "mainwindow/date_popover.h"
#include "mainwindow/main_window_model.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/segmented_control.h"
#include "shell/kit/shortcut_text.h"
#include "shell/kit/symbols.h"

namespace kelto {
namespace {

using kit::L;

// The actions bind these same sequences and the help texts are built from them, so the key a
// tooltip names is the key the action answers to.
const QKeySequence kPrevious(Qt::CTRL | Qt::Key_Left);
const QKeySequence kNext(Qt::CTRL | Qt::Key_Right);
const QKeySequence kToday(Qt::CTRL | Qt::Key_T);

// The localized period title in lower case, so it reads correctly in the middle of a sentence, as
// in "Previous week".
QString periodWord(Period period) {
    return kit::qtext(text::lowercased(L(title(period)).toStdString()));
}

// One spacer sits on each side of the picker, which centres the picker and pushes Today to the far
// end.
QWidget* spacer(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}

}  // namespace

// Takes kPrevious, the sequence the action itself binds, so the help text and the shortcut stay
// the same.
QString PeriodToolbar::previousHelp(Period period) {
    return kit::helpWithShortcut(L("Previous %@ (⌘←)", periodWord(period)), kPrevious);
}

QString PeriodToolbar::nextHelp(Period period) {
    return kit::helpWithShortcut(L("Next %@ (⌘→)", periodWord(period)), kNext);
}

// The toolbar parents this object, so it lives exactly as long as the toolbar.
PeriodToolbar::PeriodToolbar(MainWindowModel& model, QToolBar& toolbar)
    : QObject(&toolbar), model_(model) {
    // Each arrow points away from the date, to its own side: the sides swap right to left.
    const bool mirrored = toolbar.isRightToLeft();
    previous_ = toolbar.addAction(kit::symbolIcon(mirrored ? "chevron.right" : "chevron.left"),
                                  L("Previous"));
    previous_->setShortcut(kPrevious);
    // Only Next is ever disabled in refresh; Previous always stays enabled.
    connect(previous_, &QAction::triggered, &model_, &MainWindowModel::goBack);

    dateButton_ = new QToolButton(&toolbar);
    dateButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dateButton_->setAutoRaise(true);
    dateButton_->setToolTip(kit::tooltipText(L("Choose a date")));
    toolbar.addWidget(dateButton_);
    connect(dateButton_, &QToolButton::clicked, this, &PeriodToolbar::toggleDatePopover);

    next_ = toolbar.addAction(kit::symbolIcon(mirrored ? "chevron.left" : "chevron.right"),
                              L("Next"));
    next_->setShortcut(kNext);
    connect(next_, &QAction::triggered, &model_, &MainWindowModel::goForward);

    toolbar.addWidget(spacer(&toolbar));
    std::vector<kit::SegmentedControl::Segment> segments;
    // Segments follow the order of allCases, and an index is cast straight to Period here and back
    // from it in refresh, so that order must match the enum's values.
    for (Period period : allCases<Period>()) segments.push_back({L(title(period)), {}, {}});
    picker_ = new kit::SegmentedControl(L("Period"), segments, &toolbar);
    connect(picker_, &kit::SegmentedControl::selected, &model_,
            [this](int index) { model_.setPeriod(static_cast<Period>(index)); });
    // The picker is added through an action because refresh hides it through that action, which
    // also frees its place in the toolbar.
    pickerAction_ = toolbar.addWidget(picker_);
    toolbar.addWidget(spacer(&toolbar));

    today_ = toolbar.addAction(L("Today"));
    today_->setShortcut(kToday);
    today_->setToolTip(kit::tooltipText(kit::helpWithShortcut(L("Go to today (⌘T)"), kToday)));
    // The cast yields null if the toolbar gives no tool button for the action; the style is then
    // left as it is.
    if (auto* button = qobject_cast<QToolButton*>(toolbar.widgetForAction(today_)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(today_, &QAction::triggered, &model_, &MainWindowModel::goToToday);

    connect(&model_, &MainWindowModel::changed, this, &PeriodToolbar::refresh);
    refresh();
}

void PeriodToolbar::refresh() {
    // The texts follow the effective selection, but the picker marks the period of
    // model_.selection(), because the two can differ.
    const PeriodSelection effective = model_.effectiveSelection();
    const Calendar calendar = model_.calendar();
    previous_->setToolTip(kit::tooltipText(previousHelp(effective.period)));
    next_->setToolTip(kit::tooltipText(nextHelp(effective.period)));
    next_->setEnabled(model_.canGoForward());
    today_->setEnabled(!model_.isShowingNow());
    // Button text treats '&' as a mnemonic marker, which is why the title goes through
    // mnemonicSafe before it is shown.
    dateButton_->setText(kit::mnemonicSafe(kit::qtext(effective.title(calendar))));
    pickerAction_->setVisible(!model_.showsSingleDay());
    picker_->setSelectedIndex(static_cast<int>(model_.selection().period));
}

// popover_ is a QPointer and becomes null once the popover is destroyed, so a click while one is
// open closes it instead of opening a second.
void PeriodToolbar::toggleDatePopover() {
    if (popover_) {
        popover_->close();
        return;
    }
    // The date button is the parent, so the popover is destroyed with the button at the latest.
    popover_ = new DatePopover(model_, dateButton_);
    popover_->popUp(dateButton_);
}

}  // namespace kelto
