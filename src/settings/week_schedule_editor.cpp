/*
 * Edits a week of working-hour windows. There is one DayRow per weekday, in the calendar's order,
 * and each shows that day's windows as pairs of time fields. Every user action builds a whole new
 * window list through WeekScheduleEdits and passes it to edit, which drops results that change
 * nothing, re-renders through setWindows and emits windowsEdited. setWindows gives each window a
 * key, reusing the old key where sameRanges matches an old window, and DayRow uses those keys so a
 * range keeps the same RangeRow across re-renders. A line below the days flags windows with no
 * valid weekday.
 */
#include "settings/week_schedule_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

#include "settings/schedule_summary.h"
#include "settings/week_schedule_edits.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/link_button.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

namespace Edits = WeekScheduleEdits;
using Edits::Field;

// The weekday column's width at the smallest fonts.
constexpr int kToggleWidth = 120;

// Shows only the icon; the title becomes the accessible name, not visible text.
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
    // With keyboard tracking off, timeChanged fires only when an edit is committed, not on every
    // typed digit, so each committed change yields one edit.
    TimeField(const QString& format, QWidget* parent) : QTimeEdit(parent) {
        setDisplayFormat(format);
        setAccessibleName(kit::L("Time"));
        setKeyboardTracking(false);
    }
    // The signal blocker keeps a programmatic update from emitting timeChanged and feeding back
    // into edit. Equal times are skipped entirely.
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
    QCheckBox* toggle() const { return toggle_; }

    // The time format comes from the calendar once per day row and is shared by every TimeField
    // the row creates.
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
        layout->addWidget(toggle_, 0, Qt::AlignTop);
        // clicked, unlike toggled, fires only on user action, so render's setChecked never starts
        // an edit.
        QObject::connect(toggle_, &QCheckBox::clicked, this, [this](bool on) {
            editor_->edit(Edits::settingDay(editor_->windows_, weekday_, on));
        });

        auto* rangesBox = new QWidget(this);
        ranges_ = new QVBoxLayout(rangesBox);
        ranges_->setContentsMargins(0, 0, 0, 0);
        ranges_->setSpacing(6);
        // The off label sits at index 0 of ranges_; placeInStartOrder depends on that and puts the
        // range rows from index 1.
        off_ = new QLabel(offLabel, rangesBox);
        kit::setSecondary(off_);
        ranges_->addWidget(off_);
        layout->addWidget(rangesBox, 1, Qt::AlignTop);

        add_ = iconButton("plus.circle", kit::L("Add Range"), this);
        add_->setToolTip(kit::L("Add another range, for a split shift"));
        layout->addWidget(add_, 0, Qt::AlignTop);
        QObject::connect(add_, &QToolButton::clicked, this, [this] {
            editor_->edit(Edits::addingRange(editor_->windows_, weekday_));
        });
    }

    // `positions` are indices into `windows` for this weekday. The method first frees rows whose
    // key is gone, then gives each position a row (the row already holding its key, else a free
    // row, else a new one). It then hides the free rows, orders the shown ones and fills them in.
    // Filling goes through setMinute, which blocks signals, so rendering never calls edit.
    void render(const std::vector<Window>& windows, const std::vector<std::uint64_t>& keys) {
        const auto positions = Edits::dayIndices(windows, weekday_);
        toggle_->setChecked(!positions.empty());
        off_->setVisible(positions.empty());
        // Rows of ranges that are gone become free; each range keeps the row it had.
        for (auto& row : rows_) {
            // A row keeps its key only if one of this day's current keys matches it.
            const bool kept =
                row->key && std::any_of(positions.begin(), positions.end(),
                                        [&](std::size_t p) { return keys[p] == *row->key; });
            if (!kept) row->key.reset();
        }
        std::vector<RangeRow*> shown;
        for (std::size_t position : positions) {
            RangeRow* row = rowFor(keys[position]);
            row->key = keys[position];
            row->position = position;
            shown.push_back(row);
        }
        for (auto& row : rows_) {
            if (!row->key) row->box->hide();
        }
        placeInStartOrder(shown);
        for (RangeRow* row : shown) {
            const Window& window = windows[row->position];
            row->start->setMinute(window.startMinute);
            row->end->setMinute(window.endMinute);
            const QString note = Edits::rangeNote(window);
            row->note->setText(note);
            row->note->setVisible(!note.isEmpty());
            row->invalid->setError(Edits::invalidNote(window));
            // Remove appears only when the day has two or more ranges; a single range goes away by
            // switching the day off.
            row->remove->setVisible(positions.size() >= 2);
            row->box->show();
        }
    }

private:
    // position is the range's index in the editor's windows_ as of the last render, and the row's
    // callbacks pass it to the edit functions.
    struct RangeRow {
        QWidget* box = nullptr;
        TimeField* start = nullptr;
        TimeField* end = nullptr;
        QLabel* note = nullptr;
        kit::InlineError* invalid = nullptr;
        QToolButton* remove = nullptr;
        // The range shown, none while the row is free.
        std::optional<std::uint64_t> key;
        std::size_t position = 0;
    };

    // Rows are never deleted, only freed and hidden, so rows_ grows to the largest number of
    // ranges the day has shown.
    RangeRow* rowFor(std::uint64_t key) {
        for (auto& row : rows_) {
            if (row->key == key) return row.get();
        }
        for (auto& row : rows_) {
            if (!row->key) return row.get();
        }
        return addRangeRow();
    }

    // Moves the rows, not what they show, so a field keeps its focus while its range moves.
    void placeInStartOrder(const std::vector<RangeRow*>& shown) {
        // Shown rows take indices 1..n in the order render collected them; hidden free rows drift
        // after them. The tab order is rebuilt only if a row moved: toggle, then each row's start,
        // end and remove, then the add button.
        bool moved = false;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int index = static_cast<int>(i) + 1;  // after the off label
            if (ranges_->indexOf(shown[i]->box) == index) continue;
            ranges_->removeWidget(shown[i]->box);
            ranges_->insertWidget(index, shown[i]->box);
            moved = true;
        }
        if (!moved) return;
        QWidget* before = toggle_;
        for (RangeRow* row : shown) {
            for (QWidget* next :
                 {static_cast<QWidget*>(row->start), static_cast<QWidget*>(row->end),
                  static_cast<QWidget*>(row->remove)}) {
                QWidget::setTabOrder(before, next);
                before = next;
            }
        }
        QWidget::setTabOrder(before, add_);
    }

    // rows_ owns the RangeRow record, while its widgets belong to Qt through the box, which is a
    // child of this row. The box is appended at the end of ranges_, and placeInStartOrder moves it
    // into place.
    RangeRow* addRangeRow() {
        auto owned = std::make_unique<RangeRow>();
        RangeRow* row = owned.get();
        row->box = new QWidget(this);
        auto* layout = new QHBoxLayout(row->box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        row->start = new TimeField(format_, row->box);
        row->end = new TimeField(format_, row->box);
        row->note = new QLabel(row->box);
        kit::setTextStyle(row->note, kit::TextStyle::caption);
        kit::setSecondary(row->note);
        row->invalid = new kit::InlineError(row->box);
        row->invalid->setWordWrap(false);
        kit::setTextStyle(row->invalid, kit::TextStyle::caption);
        row->remove = iconButton("minus.circle", kit::L("Remove Range"), row->box);
        layout->addWidget(row->start);
        layout->addWidget(new QLabel(QStringLiteral("\u2013"), row->box));
        layout->addWidget(row->end);
        layout->addWidget(row->note);
        layout->addWidget(row->invalid);
        layout->addWidget(row->remove);
        layout->addStretch(1);
        ranges_->addWidget(row->box);
        // Changes on a free row are ignored. row->position is read when the signal fires, and
        // render has kept it current.
        const auto setField = [this, row](Field field, TimeField* time) {
            if (!row->key) return;
            editor_->edit(
                Edits::settingField(editor_->windows_, row->position, field, time->minute()));
        };
        QObject::connect(row->start, &QTimeEdit::timeChanged, this,
                         [setField, field = row->start] { setField(Field::start, field); });
        QObject::connect(row->end, &QTimeEdit::timeChanged, this,
                         [setField, field = row->end] { setField(Field::end, field); });
        QObject::connect(row->remove, &QToolButton::clicked, this, [this, row] {
            if (row->key) editor_->edit(Edits::removingRange(editor_->windows_, row->position));
        });
        rows_.push_back(std::move(owned));
        return row;
    }

    WeekScheduleEditor* editor_;
    int weekday_;
    QString format_;
    QCheckBox* toggle_ = nullptr;
    QVBoxLayout* ranges_ = nullptr;
    QLabel* off_ = nullptr;
    QToolButton* add_ = nullptr;
    // Owns the range rows' records, both shown and free.
    std::vector<std::unique_ptr<RangeRow>> rows_;
};

// Builds one row per weekday in the calendar's order. setWindows({}) at the end gives the first
// render: every day off and the stray-weekday line hidden.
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
    // The ranges start in one column, after the widest weekday name in this font.
    int toggleWidth = kToggleWidth;
    // Every toggle gets the width of the widest weekday name, at least kToggleWidth, so the ranges
    // on all days start in one column.
    for (DayRow* row : rows_) toggleWidth = std::max(toggleWidth, row->toggle()->sizeHint().width());
    for (DayRow* row : rows_) row->toggle()->setFixedWidth(toggleWidth);
    auto* noWeekday = new QHBoxLayout;
    noWeekday->setSpacing(12);
    noWeekday_ = new kit::InlineError(this);
    removeNoWeekday_ = kit::linkButton(kit::L("Remove Them"), this);
    noWeekday->addWidget(noWeekday_, 1);
    noWeekday->addWidget(removeNoWeekday_, 0, Qt::AlignTop);
    layout->addLayout(noWeekday);
    connect(removeNoWeekday_, &QToolButton::clicked, this,
            [this] { edit(Edits::removingInvalidWeekdays(windows_)); });
    setWindows({});
}

void WeekScheduleEditor::setWindows(const std::vector<Window>& windows) {
    // same[i] is the index of the old window matching windows[i], if there is one. Keys are worked
    // out before windows_ is replaced, because those indices point into the old keys_. For
    // example, old [A, B] with keys [1, 2] and new [B, C], where B matches old index 1, give keys
    // [2, nextKey_].
    const auto same = Edits::sameRanges(windows_, windows);
    std::vector<std::uint64_t> keys(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        keys[i] = same[i] ? keys_[*same[i]] : nextKey_++;
    }
    windows_ = windows;
    keys_ = std::move(keys);
    for (DayRow* row : rows_) row->render(windows_, keys_);
    // A window counts as stray when hasValidWeekday rejects it, and any stray window shows the
    // error and the "Remove Them" link.
    const bool stray = !std::all_of(windows_.begin(), windows_.end(), Edits::hasValidWeekday);
    noWeekday_->setError(stray ? kit::L("Some stored ranges have no valid weekday and are never "
                                        "used.")
                               : QString());
    removeNoWeekday_->setVisible(stray);
}

// An edit that leaves the list unchanged emits nothing. Otherwise the view is re-rendered before
// windowsEdited carries the new list; setWindows called from outside never emits.
void WeekScheduleEditor::edit(std::vector<Window> next) {
    if (next == windows_) return;
    setWindows(next);
    emit windowsEdited(windows_);
}

}  // namespace kelto
