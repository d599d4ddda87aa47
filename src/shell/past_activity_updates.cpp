/*
 * Counts walks under way and queues the notices they end with, publishing each new State through
 * kit::publish so that changed() can follow. resume() runs on a thread of its own and reaches
 * begin() and end() only through posts on delivery_, so state_ is changed on this object's thread.
 */
#include "shell/past_activity_updates.h"

#include "projects/rule_applier.h"
#include "shell/kit/publish.h"
#include "storage/app_database.h"

namespace kelto {

PastActivityUpdates::PastActivityUpdates(Tell tell, QObject* parent)
    : QObject(parent), tell_(std::move(tell)), delivery_(platform::QueuedDelivery::to(this)) {}

void PastActivityUpdates::resume(AppDatabase& database) {
    // With no walk left unfinished, nothing is counted and no notice can come.
    const bool unfinished = database.pool().read(RuleApplier::hasUnfinishedWalk);
    // Called all the same: it also rebuilds the totals a walk left owed.
    if (!unfinished) {
        RuleApplier::resume(database);
        return;
    }
    // Posted before the walk starts, so the count rises before any end can be posted.
    delivery_->post([this] { begin(); });
    QString notice;
    try {
        const auto outcome = RuleApplier::resumeTelling(database);
        if (tell_ && !outcome.undecided.empty()) notice = tell_(database, outcome.undecided);
    } catch (...) {
        delivery_->post([this] { end({}); });
        throw;
    }
    delivery_->post([this, notice] { end(notice); });
}

void PastActivityUpdates::dismissNotice() {
    if (state_.notices.empty()) return;
    State next = state_;
    next.notices.erase(next.notices.begin());
    publish(std::move(next));
}

void PastActivityUpdates::begin() {
    State next = state_;
    ++next.running;
    publish(std::move(next));
}

void PastActivityUpdates::end(const QString& notice) {
    State next = state_;
    // The guard keeps an unmatched end() from taking the count below zero.
    if (next.running > 0) --next.running;
    if (!notice.isEmpty()) next.notices.push_back(notice);
    publish(std::move(next));
}

void PastActivityUpdates::publish(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
