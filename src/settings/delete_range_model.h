#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class TrackingEngine;

// The interval of whole days from the start of `from` to the start of the day after `to`, by
// calendar days (a day with a clock change is 23 or 25 hours); never backwards.
DateInterval deletionInterval(QDate from, QDate to, const Calendar& calendar);
// The day of `date` in the calendar.
QDate calendarDay(Date date, const Calendar& calendar);

// The sheet that erases the activity of a range of days, their daily totals with it. The
// deletion runs on the pool; the days are turned into instants with the calendar of the moment
// the user confirms, and what is recorded after that moment stays. The deletion outlives the
// sheet: closed while it runs, the engine still forgets the deleted open segment and the
// outcome goes to `reportTo`'s receiver. GUI thread.
class DeleteRangeModel : public QObject {
    Q_OBJECT
public:
    // What a range of days holds.
    struct Amount {
        std::int64_t segments = 0;
        double seconds = 0;
        bool operator==(const Amount&) const = default;
    };

    struct State {
        QDate from;
        QDate to;
        // The latest day "To" accepts.
        QDate today;
        // Counting what the days hold, before the confirmation.
        bool counting = false;
        // What they held when last counted: what the confirmation says goes, and what the
        // deletion's progress is measured against. None when the count failed.
        std::optional<Amount> amount;
        bool deleting = false;
        // The segments the deletion removed so far.
        std::int64_t removed = 0;
        // The last failure; it stays until the sheet closes.
        std::optional<std::string> errorMessage;

        bool operator==(const State&) const = default;
    };

    // The engine, when given, forgets its open segment if it started in the deleted days.
    DeleteRangeModel(AppDatabase& database, TrackingEngine* tracking,
                     kit::Environment environment = {}, QObject* parent = nullptr);

    const kit::Environment& environment() const { return environment_; }

    const State& state() const { return state_; }
    // The confirmation's message: both days as abbreviated dates, and what goes.
    QString confirmationMessage() const;

    // Each keeps From at or before To and To at or before today.
    void setFrom(QDate day);
    void setTo(QDate day);
    // Counts what the days hold, off the GUI thread, then says `confirmationReady`.
    void prepareDeletion();
    void deleteRange();
    // Reads how far the deletion has come; done every half second while it runs.
    void readProgress();
    // Where the outcome of a deletion goes as well, also after this model is gone: a text, and
    // whether it tells of a failure.
    using Report = std::function<void(const QString& text, bool failed)>;
    void reportTo(QObject* receiver, Report report);

signals:
    void changed();
    // After a successful deletion, with "Deleted %lld segments.".
    void finished(const QString& result);
    // What the days hold is counted: the confirmation can say it.
    void confirmationReady();

private:
    void apply(State next);

    AppDatabase& database_;
    TrackingEngine* tracking_;
    kit::Environment environment_;
    State state_;
    // Progress is read beside the deletion, which may occupy the environment's pool.
    QThreadPool progressPool_;
    QTimer progressTimer_;
    bool readingProgress_ = false;
    QObject* reportReceiver_ = nullptr;
    Report report_;
};

}  // namespace kelto
