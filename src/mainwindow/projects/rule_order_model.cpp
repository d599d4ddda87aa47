/*
 * Holds the rule order sheet's state and runs its reads and writes on the environment's thread
 * pool, with every state change going through `publish`, which emits `changed`. `load` marks the
 * state busy and builds the entries from one database read. `move` computes a placement from the
 * entries currently shown, writes it through ProjectStore and then calls `load`, so the new order
 * appears only after it has been reread. A failure in either step stores the message and clears
 * busy.
 */
#include "mainwindow/projects/rule_order_model.h"

#include "db/query.h"
#include "projects/project_store.h"
#include "shell/kit/publish.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"

namespace kelto {

RuleOrderModel::RuleOrderModel(AppDatabase& database, kit::Environment environment,
                               QObject* parent)
    : QObject(parent), database_(database), environment_(std::move(environment)) {}

void RuleOrderModel::load() {
    State next = state_;
    // Busy is published before the read starts, so `move` ignores drops until the entries arrive.
    next.busy = true;
    publish(std::move(next));
    AppDatabase* database = &database_;
    kit::runInBackground(
        this, environment_.threadPool(),
        [database] {
            return database->pool().read([](db::Connection& db) {
                return RuleOrder::entries(RuleOrder::Stored{
                    db::fetchAll<Project>(db, "SELECT * FROM project WHERE deleted = 0"),
                    db::fetchAll<RuleCondition>(
                        db, "SELECT * FROM project_rule_condition WHERE deleted = 0"),
                    db::fetchAll<TrackedApp>(db, "SELECT * FROM app"),
                    db::fetchAll<ProjectRule>(
                        db, "SELECT * FROM project_rule WHERE deleted = 0 "
                            "ORDER BY priority, created_at")});
            });
        },
        [this](std::vector<RuleOrder::Entry> entries) {
            // The result is merged into the latest state rather than the state from when the read
            // began, so an error set in the meantime is kept.
            State next = state_;
            next.entries = std::move(entries);
            next.busy = false;
            publish(std::move(next));
        },
        kit::Failure{.message = "Could not read the rule order",
                     .handler = [this](const std::string& error) { fail(error); }});
}

void RuleOrderModel::move(std::size_t source, std::size_t destination) {
    // A drop during a read or write is ignored, not queued.
    if (state_.busy) return;
    auto placement = RuleOrder::placement(state_.entries, source, destination);
    // An out-of-range source or destination does nothing and never sets busy.
    if (!placement) return;
    State next = state_;
    next.busy = true;
    publish(std::move(next));
    AppDatabase* database = &database_;
    kit::runInBackground(
        this, environment_.threadPool(),
        [database, placement = *placement] {
            // On success, the `load` that follows clears busy only when its own read finishes.
            ProjectStore(*database).moveRule(placement.rule, placement.after, placement.before);
        },
        [this] { load(); },
        kit::Failure{.message = "Could not move a rule",
                     .handler = [this](const std::string& error) { fail(error); }});
}

void RuleOrderModel::dismissError() {
    State next = state_;
    next.errorMessage.reset();
    publish(std::move(next));
}

void RuleOrderModel::fail(const std::string& error) {
    State next = state_;
    next.errorMessage = error;
    next.busy = false;
    publish(std::move(next));
}

void RuleOrderModel::publish(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
