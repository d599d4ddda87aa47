#include "storage/rule_cache.h"

#include "db/records.h"

namespace kelto {

RuleCache::RuleCache() : ruleSet_(std::make_shared<const RuleSet>(RuleSet::empty())) {}

std::shared_ptr<const RuleSet> RuleCache::current() const {
    std::lock_guard lock(mutex_);
    return ruleSet_;
}

void RuleCache::reload(db::Connection& db) {
    auto projects = db::fetchAll<Project>(db);
    auto rules = db::fetchAll<ProjectRule>(db);
    auto conditions = db::fetchAll<RuleCondition>(db);
    auto compiled = std::make_shared<const RuleSet>(projects, rules, conditions);
    std::lock_guard lock(mutex_);
    ruleSet_.swap(compiled);  // the old set is freed after the lock
}

}  // namespace kelto
