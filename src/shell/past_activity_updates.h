#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "core/rule_set.h"
#include "platform/queued_delivery.h"
#include "shell/kit/run_in_background.h"

namespace kelto {

class AppDatabase;

// What a walk run through PastActivityUpdates gives: the caller's value and what its end tells
// the user (empty: nothing).
template <class Value = std::monostate>
struct Walked {
    Value value{};
    QString notice;
};

// The walks that apply the project rules to past activity, for every window of the program:
// whether one is under way and what the ends of walks told that the user has not read yet. It
// lives as long as the program, so a walk's end is heard whichever screen or window started it
// and whether or not that screen is still there. GUI thread; the walks run on a pool, a walk
// resumed at start on the thread that resumes it.
class PastActivityUpdates : public QObject {
    Q_OBJECT

public:
    struct State {
        // Walks under way.
        int running = 0;
        // What ended walks tell, oldest first, until the user dismisses it.
        std::vector<QString> notices;

        bool updating() const { return running > 0; }
        bool operator==(const State&) const = default;
    };

    // What the end of a walk tells of the rules it could not decide (empty: nothing), read on
    // the walk's thread.
    using Tell =
        std::function<QString(AppDatabase&, const std::vector<RuleSet::Undecided>&)>;

    explicit PastActivityUpdates(Tell tell = {}, QObject* parent = nullptr);

    const State& state() const { return state_; }

    // Runs `walk` (returning a Walked) on `pool` as one of the walks the state counts. Its
    // notice is kept whatever becomes of `caller`; `done` gets the value and `failure`'s handler
    // the error only while `caller` lives.
    template <class Work, class Done>
    void run(QObject* caller, QThreadPool& pool, Work walk, Done done, kit::Failure failure = {}) {
        begin();
        auto handler = std::move(failure.handler);
        failure.handler = [this, caller = QPointer<QObject>(caller),
                           handler = std::move(handler)](const std::string& error) {
            end({});
            if (caller && handler) handler(error);
        };
        kit::runInBackground(
            this, pool, std::move(walk),
            [this, caller = QPointer<QObject>(caller), done = std::move(done)](auto walked) {
                end(walked.notice);
                if (caller) done(std::move(walked.value));
            },
            std::move(failure));
    }

    // Continues the walk an earlier run of the program left unfinished, counted while it runs.
    // Blocks until it ends: from a thread of its own, never the GUI thread. A start that finds
    // none shows nothing.
    void resume(AppDatabase& database);

    // A walk run otherwise begins, and ends with what it tells (empty: nothing).
    void begin();
    void end(const QString& notice);
    // The user has read the oldest notice.
    void dismissNotice();

signals:
    void changed();

private:
    void publish(State next);

    State state_;
    // For `resume`'s end.
    Tell tell_;
    // For `resume`, from its thread.
    std::shared_ptr<platform::QueuedDelivery> delivery_;
};

}  // namespace kelto
