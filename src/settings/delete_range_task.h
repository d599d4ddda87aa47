#pragma once

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/data_maintenance.h"

namespace kelto {

class TrackingEngine;

// How an erasure ended: the live segments it removed, or the error that stopped it. Stopped by
// the program's quitting, it has neither: it goes on at the next start.
struct ErasureOutcome {
    std::optional<std::int64_t> count;
    std::string error;
    // The error was another program's lock, which goes by itself: the erasure is tried again.
    bool lockedElsewhere = false;
};

// How long an erasure that met another program's lock waits before it looks again.
inline constexpr std::chrono::milliseconds kErasureLockRetry{3000};

// The erasures this program runs, for the screens that show them: how many are under way, how
// many of them wait for another program's lock, and what the one a start finished removed. GUI
// thread.
class Erasures : public QObject {
    Q_OBJECT
public:
    static Erasures& instance();

    int running() const { return running_; }
    int waitingForLock() const { return waiting_; }
    // The count of the erasure that quitting or a crash cut short and this start finished.
    std::optional<std::int64_t> finishedAtStart() const { return finishedAtStart_; }
    // Why the erasure this start went on with could not be finished; empty when it could.
    const std::string& failedAtStart() const { return failedAtStart_; }

    void began();
    void ended();
    void waitsForLock(bool waits);
    // None forgets it.
    void finishAtStart(std::optional<std::int64_t> count);
    void failAtStart(std::string error);

signals:
    void changed();

private:
    int running_ = 0;
    int waiting_ = 0;
    std::optional<std::int64_t> finishedAtStart_;
    std::string failedAtStart_;
};

// Who hears of an erasure's end, on its thread, if it still lives then.
struct ErasureListener {
    QObject* receiver;
    std::function<void(const ErasureOutcome&)> handle;
};

// Both kinds below run on `pool`, shown as under way until they end. One that meets another
// program's lock waits for it to go, shown as waiting meanwhile, and goes on every
// kErasureLockRetry once the database can be written again; AppDatabase::requestStop() (the
// program quits) ends the wait, and the next start goes on with it (kept beside the database
// when the database could not take it yet).

// Goes on with the erasure (and the retention) that quitting or a crash cut short; logs its
// outcome and keeps its count for the Privacy pane. `ended` hears of its end (also when there
// was none to finish): the screens that read what it erases wait for that. Quitting stops it
// after its current step; the next start goes on with it. GUI thread.
void finishUnfinishedErasures(AppDatabase& database, QThreadPool& pool, ErasureListener ended);

// Runs the erasure the user asked for. Whatever becomes of the screens that asked for it (a
// sheet closed with Escape, Settings closed), the outcome is logged and the engine forgets its
// open segment when that started in what was erased, after a failure too (steps before it have
// committed); the listeners still alive then hear of it. GUI thread.
void eraseInBackground(AppDatabase& database, TrackingEngine* tracking,
                       DataMaintenance::Erasure erasure, QThreadPool& pool,
                       std::vector<ErasureListener> listeners);

}  // namespace kelto
