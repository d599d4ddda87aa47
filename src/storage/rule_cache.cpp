#include "storage/rule_cache.h"

#include <set>

#include "db/records.h"

namespace kelto {

RuleCache::RuleCache() : ruleSet_(std::make_shared<const RuleSet>(RuleSet::empty())) {}

std::shared_ptr<const RuleSet> RuleCache::current() const {
    std::lock_guard lock(mutex_);
    return ruleSet_;
}

void RuleCache::reload(db::Connection& db) {
    auto projects = undecodable_.fetchAll<Project>(db);
    auto rules = undecodable_.fetchAll<ProjectRule>(db);
    // Without one of its conditions a rule would match more than it says: leave it out whole.
    std::set<std::string> incomplete;
    auto conditions = undecodable_.fetchAllTelling<RuleCondition>(db, [&](const SQLite::Statement& row) {
        incomplete.insert(db::columnText(row, "rule_id"));
    });
    std::erase_if(rules, [&](const ProjectRule& r) { return incomplete.contains(r.id); });
    // Patterns are compiled where they are first matched, and those of the current set are
    // kept: loading rules costs no compile, and start-up loads them on the GUI thread.
    auto compiled = std::make_shared<const RuleSet>(projects, rules, conditions, current().get());
    std::lock_guard lock(mutex_);
    ruleSet_.swap(compiled);  // the old set is freed after the lock
}

}  // namespace kelto
