#include "mainwindow/date_popover.h"

#include <QCalendarWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "mainwindow/main_window_model.h"
#include "shell/kit/date_picker.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto {
namespace {

constexpr int kGridDays = 42;

QDate dayOf(Date date, const Calendar& calendar) {
    const DateComponents parts = calendar.components(date);
    return QDate(parts.year, parts.month, parts.day);
}

}  // namespace

DatePopover::DatePopover(MainWindowModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model) {
    // A popup has no window frame of its own.
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the popover on the date button must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);

    const Calendar calendar = model_.calendar();
    calendar_ = new QCalendarWidget(this);
    calendar_->setAccessibleName(kit::L("Date"));
    calendar_->setLocale(QLocale(kit::qtext(calendar.locale())));
    calendar_->setFirstDayOfWeek(kit::qtWeekday(calendar.firstWeekday()));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate today = dayOf(model_.now(), calendar);
    calendar_->setMaximumDate(today);
    // Qt draws days past the maximum like any other; the grid shows at most six weeks.
    QTextCharFormat unavailable;
    unavailable.setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    for (int day = 1; day <= kGridDays; ++day)
        calendar_->setDateTextFormat(today.addDays(day), unavailable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    refresh();

    // Moving through the grid with the keys follows it day by day; a day clicked, or taken
    // with Return, is the one wanted, and the popover goes.
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate day = calendar_->selectedDate();
        model_.pickDay(day.year(), day.month(), day.day());
    });
    for (auto picked : {&QCalendarWidget::clicked, &QCalendarWidget::activated}) {
        connect(calendar_, picked, this, [this](QDate day) {
            model_.pickDay(day.year(), day.month(), day.day());
            close();
        });
    }
    connect(&model_, &MainWindowModel::changed, this, &DatePopover::refresh);
}

void DatePopover::refresh() {
    const QSignalBlocker quiet(calendar_);
    calendar_->setSelectedDate(dayOf(model_.selection().anchor, model_.calendar()));
}

void DatePopover::popUp(QWidget* anchor) {
    adjustSize();
    QRect frame(anchor->mapToGlobal(QPoint(0, anchor->height())), sizeHint());
    if (QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        if (frame.bottom() > area.bottom()) frame.moveBottom(anchor->mapToGlobal(QPoint(0, 0)).y());
    }
    setGeometry(frame);
    show();
    calendar_->setFocus();
}

}  // namespace kelto
