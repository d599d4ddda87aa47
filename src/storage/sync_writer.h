#pragma once

#include <memory>
#include <string>

#include "core/hybrid_logical_clock.h"
#include "core/rule_set.h"
#include "core/syncable_record.h"
#include "db/records.h"
#include "storage/change_log_entry.h"

namespace kelto {

// Saves and tombstones synchronisable records inside one write of AppDatabase: each change is
// stamped with this device and a fresh clock stamp and logged in change_log. Exists only for
// the duration of a write body.
struct SyncWriter {
    // The write transaction's connection, also for the body's own statements.
    db::Connection& db;
    std::string deviceID;
    HybridLogicalClock& clock;
    // The compiled project rules current when the write began.
    std::shared_ptr<const RuleSet> rules;

    // Stores the record (update by id, else insert) with an empty device id replaced by this
    // device and a new `updatedHLC`; appends an "upsert" (or, for a tombstone, "delete") entry.
    // Returns the stored copy.
    template <SyncableRecord R>
    R save(R record) const {
        if (record.deviceID.empty()) record.deviceID = deviceID;
        record.updatedHLC = clock.now().description();
        db::save(db, record);
        db::insert(db, ChangeLogEntry{.seq = std::nullopt,
                                      .tableName = std::string(R::syncTableName),
                                      .recordID = record.id,
                                      .hlc = record.updatedHLC,
                                      .op = record.deleted ? ChangeLogEntry::Operation::delete_
                                                           : ChangeLogEntry::Operation::upsert,
                                      .pushed = false});
        return record;
    }

    // Saves the record as a tombstone: `deleted` set and its content erased.
    template <SyncableRecord R>
    R deleteRecord(R record) const {
        record.deleted = true;
        record.eraseContent();
        return save(std::move(record));
    }
};

}  // namespace kelto
