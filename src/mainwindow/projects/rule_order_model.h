#pragma once

#include <QObject>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/projects/rule_order.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;

// The rule order sheet: every rule in check order, read when the sheet opens and after each
// move. A move is written first and shown only from the reload that follows, so a failed move
// leaves the list as it was.
class RuleOrderModel : public QObject {
    Q_OBJECT

public:
    struct State {
        std::vector<RuleOrder::Entry> entries;
        // The "Couldn't Reorder" alert's message while set.
        std::optional<std::string> errorMessage;
        // A move or a read is under way; further drops wait for it.
        bool busy = false;
        bool operator==(const State&) const = default;
    };

    RuleOrderModel(AppDatabase& database, kit::Environment environment, QObject* parent = nullptr);

    const State& state() const { return state_; }

    void load();
    // The row at `source` dropped before the row at `destination` (counted before the move).
    void move(std::size_t source, std::size_t destination);
    void dismissError();

signals:
    void changed();

private:
    void fail(const std::string& error);
    void publish(State next);

    AppDatabase& database_;
    kit::Environment environment_;
    State state_;
};

}  // namespace kelto
