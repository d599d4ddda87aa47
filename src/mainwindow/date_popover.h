#pragma once

#include <QFrame>

class QCalendarWidget;

namespace kelto {

class MainWindowModel;

// The month grid under the date button. Days after today (as it was when the popover opened)
// cannot be picked. Moving to a day with the arrow keys moves the window's anchor there; a
// click on a day or Return picks it and closes the popover.
// The week starts on the calendar's first weekday; month and weekday names come from Qt.
class DatePopover : public QFrame {
    Q_OBJECT

public:
    DatePopover(MainWindowModel& model, QWidget* parent);

    QCalendarWidget* calendar() const { return calendar_; }
    // Shows the popover below `anchor`, kept on its screen.
    void popUp(QWidget* anchor);
    // Follows the model's anchor.
    void refresh();

private:
    MainWindowModel& model_;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace kelto
