/*
 * Logs each undecodable row once per table and id.
 */
#include "storage/undecodable_rows.h"

#include "core/log.h"

namespace kelto {

void UndecodableRows::report(std::string_view table, const std::string& id,
                             const std::string& error) {
    {
        std::lock_guard lock(mutex_);
        // A pair already present inserts nothing, and the log call runs after the lock is
        // released.
        if (!reported_.emplace(std::string(table), id).second) return;
    }
    log("database")->error("Left out {} row {}, which this version cannot read: {}", table, id,
                           error);
}

}  // namespace kelto
