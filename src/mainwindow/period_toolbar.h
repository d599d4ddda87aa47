#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "mainwindow/date_popover.h"
#include "reporting/period.h"

class QAction;
class QToolBar;
class QToolButton;

namespace kelto {

class MainWindowModel;
namespace kit {
class SegmentedControl;
}

// The window's period controls, added to the front of its toolbar: Previous, the date button
// with its popover and Next on the leading side, the period picker in the centre (hidden on
// Today and Timeline), and Today. Every text and enabled state is read from the model again
// whenever it changes, and on refresh() (the window calls it when it becomes active: the clock
// may have passed midnight).
class PeriodToolbar : public QObject {
    Q_OBJECT

public:
    PeriodToolbar(MainWindowModel& model, QToolBar& toolbar);

    QAction* previousAction() const { return previous_; }
    QAction* nextAction() const { return next_; }
    QAction* todayAction() const { return today_; }
    QToolButton* dateButton() const { return dateButton_; }
    // The segmented picker's action; invisible while the window shows a single day.
    QAction* pickerAction() const { return pickerAction_; }
    // One segment per period, in the order of the periods.
    kit::SegmentedControl* picker() const { return picker_; }
    // The open date popover, or null.
    DatePopover* datePopover() const { return popover_; }

    // "Previous week (Ctrl+Left)": the period word in lower case and the shortcut as the
    // desktop writes it.
    static QString previousHelp(Period period);
    static QString nextHelp(Period period);

    void refresh();
    void toggleDatePopover();

private:
    MainWindowModel& model_;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* today_ = nullptr;
    QToolButton* dateButton_ = nullptr;
    QAction* pickerAction_ = nullptr;
    kit::SegmentedControl* picker_ = nullptr;
    QPointer<DatePopover> popover_;
};

}  // namespace kelto
