/*
 * Queues steps and drains them from a zero-interval single-shot timer, a bounded number per turn
 * of the event loop. The timer is re-armed while steps remain. Because the timer is a member,
 * destroying the object also stops any turn still pending.
 */
#include "shell/kit/turn_batches.h"

#include <algorithm>

namespace kelto::kit {

// A step count below one is raised to one, so each turn makes progress.
TurnBatches::TurnBatches(int stepsPerTurn, QObject* parent, std::chrono::microseconds turnBudget)
    : QObject(parent), stepsPerTurn_(std::max(1, stepsPerTurn)), turnBudget_(turnBudget) {
    nextTurn_.setSingleShot(true);
    nextTurn_.setInterval(0);
    connect(&nextTurn_, &QTimer::timeout, this, &TurnBatches::runTurn);
}

void TurnBatches::add(std::function<void()> step) {
    steps_.push_back(std::move(step));
    // Steps added during a wait join the same pending turn instead of restarting the timer.
    if (!nextTurn_.isActive()) nextTurn_.start();
}

void TurnBatches::clear() {
    steps_.clear();
    nextTurn_.stop();
}

void TurnBatches::runTurn() {
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < stepsPerTurn_ && !steps_.empty(); ++i) {
        // The first step of a turn always runs, however long it takes; only the later steps check
        // the budget.
        if (i > 0 && std::chrono::steady_clock::now() - began >= turnBudget_) break;
        // Taken out first: a step may add steps or clear the rest.
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    // A step may already have re-armed the timer through add, so it is started only if idle.
    if (!steps_.empty() && !nextTurn_.isActive()) nextTurn_.start();
}

}  // namespace kelto::kit
