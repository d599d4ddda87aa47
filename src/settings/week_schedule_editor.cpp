#include "settings/week_schedule_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/schedule_summary.h"
#include "settings/week_schedule_edits.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

namespace Edits = WeekScheduleEdits;
using Edits::Field;

QToolButton* iconButton(const char* symbol, const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(kit::symbolIcon(symbol));
    button->setAutoRaise(true);
    button->setAccessibleName(title);
    return button;
}

// One hour-and-minute field bound to a minute of the day.
class TimeField : public QTimeEdit {
public:
    TimeField(const QString& format, QWidget* parent) : QTimeEdit(parent) {
        setDisplayFormat(format);
        setAccessibleName(kit::L("Time"));
        setKeyboardTracking(false);
    }
    void setMinute(std::int64_t minute) {
        const auto shown = Edits::shownTime(minute);
        const QTime time(shown.hour, shown.minute);
        if (this->time() != time) {
            QSignalBlocker block(this);
            setTime(time);
        }
    }
    std::int64_t minute() const {
        return Edits::pickedMinute({time().hour(), time().minute()});
    }
};

}  // namespace

// One weekday: the switch, the ranges (or the off label) and "Add Range".
class WeekScheduleEditor::DayRow : public QWidget {
public:
    DayRow(WeekScheduleEditor* editor, int weekday, const Calendar& calendar,
           const QString& offLabel)
        : QWidget(editor), editor_(editor), weekday_(weekday),
          format_(Edits::timeFieldFormat(calendar)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        toggle_ = new QCheckBox(
            ScheduleSummary::weekdayName(weekday, ScheduleSummary::WeekdayWidth::wide, calendar),
            this);
        toggle_->setFixedWidth(120);
        layout->addWidget(toggle_, 0, Qt::AlignTop);
        QObject::connect(toggle_, &QCheckBox::clicked, this, [this](bool on) {
            editor_->edit(Edits::settingDay(editor_->windows_, weekday_, on));
        });

        auto* rangesBox = new QWidget(this);
        ranges_ = new QVBoxLayout(rangesBox);
        ranges_->setContentsMargins(0, 0, 0, 0);
        ranges_->setSpacing(6);
        off_ = new QLabel(offLabel, rangesBox);
        kit::setSecondary(off_);
        ranges_->addWidget(off_);
        layout->addWidget(rangesBox, 1, Qt::AlignTop);

        auto* add = iconButton("plus.circle", kit::L("Add Range"), this);
        add->setToolTip(kit::L("Add another range, for a split shift"));
        layout->addWidget(add, 0, Qt::AlignTop);
        QObject::connect(add, &QToolButton::clicked, this, [this] {
            editor_->edit(Edits::addingRange(editor_->windows_, weekday_));
        });
    }

    void render(const std::vector<Window>& windows) {
        const auto positions = Edits::dayIndices(windows, weekday_);
        toggle_->setChecked(!positions.empty());
        off_->setVisible(positions.empty());
        while (rows_.size() < positions.size()) addRangeRow();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            RangeRow& row = rows_[i];
            row.box->setVisible(i < positions.size());
            if (i >= positions.size()) continue;
            row.position = positions[i];
            const Window& window = windows[row.position];
            row.start->setMinute(window.startMinute);
            row.end->setMinute(window.endMinute);
            const QString note = Edits::rangeNote(window);
            row.note->setText(note);
            row.note->setVisible(!note.isEmpty());
            row.remove->setVisible(positions.size() >= 2);
        }
    }

private:
    struct RangeRow {
        QWidget* box = nullptr;
        TimeField* start = nullptr;
        TimeField* end = nullptr;
        QLabel* note = nullptr;
        QToolButton* remove = nullptr;
        std::size_t position = 0;
    };

    void addRangeRow() {
        const std::size_t index = rows_.size();
        RangeRow row;
        row.box = new QWidget(this);
        auto* layout = new QHBoxLayout(row.box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        row.start = new TimeField(format_, row.box);
        row.end = new TimeField(format_, row.box);
        row.note = new QLabel(row.box);
        kit::setTextStyle(row.note, kit::TextStyle::caption);
        kit::setSecondary(row.note);
        row.remove = iconButton("minus.circle", kit::L("Remove Range"), row.box);
        layout->addWidget(row.start);
        layout->addWidget(new QLabel(QStringLiteral("\u2013"), row.box));
        layout->addWidget(row.end);
        layout->addWidget(row.note);
        layout->addWidget(row.remove);
        layout->addStretch(1);
        ranges_->addWidget(row.box);
        const auto setField = [this, index](Field field, TimeField* time) {
            const std::size_t position = rows_[index].position;
            editor_->edit(Edits::settingField(editor_->windows_, position, field, time->minute()));
        };
        QObject::connect(row.start, &QTimeEdit::timeChanged, this,
                         [setField, field = row.start] { setField(Field::start, field); });
        QObject::connect(row.end, &QTimeEdit::timeChanged, this,
                         [setField, field = row.end] { setField(Field::end, field); });
        QObject::connect(row.remove, &QToolButton::clicked, this, [this, index] {
            editor_->edit(Edits::removingRange(editor_->windows_, rows_[index].position));
        });
        rows_.push_back(row);
    }

    WeekScheduleEditor* editor_;
    int weekday_;
    QString format_;
    QCheckBox* toggle_ = nullptr;
    QVBoxLayout* ranges_ = nullptr;
    QLabel* off_ = nullptr;
    std::vector<RangeRow> rows_;
};

WeekScheduleEditor::WeekScheduleEditor(const Calendar& calendar, QString offLabel, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int weekday : ScheduleSummary::orderedWeekdays(calendar)) {
        auto* row = new DayRow(this, weekday, calendar, offLabel);
        rows_.push_back(row);
        layout->addWidget(row);
    }
    setWindows({});
}

void WeekScheduleEditor::setWindows(const std::vector<Window>& windows) {
    windows_ = windows;
    for (DayRow* row : rows_) row->render(windows_);
}

void WeekScheduleEditor::edit(std::vector<Window> next) {
    if (next == windows_) return;
    setWindows(next);
    emit windowsEdited(windows_);
}

}  // namespace kelto
