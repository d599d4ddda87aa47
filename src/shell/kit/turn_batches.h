#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

namespace kelto::kit {

// Work cut into steps that run a few per turn of the event loop, so building many rows never
// holds the GUI thread for long: layout and painting come between the turns. A turn runs at
// most `stepsPerTurn` steps and starts no further step once `turnBudget` has passed (a step
// costs more on a busy machine). Steps run in the order added; clear() drops the ones not yet
// run, and none runs once the object is gone.
class TurnBatches : public QObject {
public:
    explicit TurnBatches(int stepsPerTurn, QObject* parent = nullptr,
                         std::chrono::microseconds turnBudget = std::chrono::milliseconds(4));

    void add(std::function<void()> step);
    void clear();
    bool done() const { return steps_.empty(); }

private:
    void runTurn();

    int stepsPerTurn_;
    std::chrono::microseconds turnBudget_;
    std::deque<std::function<void()>> steps_;
    QTimer nextTurn_;
};

}  // namespace kelto::kit
