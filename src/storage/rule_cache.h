#pragma once

#include <memory>
#include <mutex>

#include "core/rule_set.h"
#include "db/query.h"
#include "storage/undecodable_rows.h"

namespace kelto {

// The compiled project rules of one database, as an immutable snapshot: `current()` hands out
// the snapshot (no copy of the compiled rules), `reload` compiles a new one and swaps it in.
class RuleCache {
public:
    RuleCache();

    std::shared_ptr<const RuleSet> current() const;
    // Compiles every project, rule and condition row (tombstones included; the rule set drops
    // them). Rows this version cannot decode are left out, and so is a rule with such a
    // condition. A fetch error is thrown before the swap, so the previous rules stay.
    void reload(db::Connection& db);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const RuleSet> ruleSet_;
    UndecodableRows undecodable_;
};

}  // namespace kelto
