/*
 * Counts the log pages each background write leaves and checkpoints once they reach the threshold.
 */
#include "storage/background_writes.h"

#include <sqlite3.h>

namespace kelto {

void BackgroundWrites::countLogged(db::Connection& db) {
    int pages = 0, highest = 0;
    // The last argument resets SQLite's counter, so each read gives only the pages written since
    // the previous read.
    sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_WRITE, &pages, &highest, 1);
    logged_ += pages;
}

bool BackgroundWrites::checkpointWhenDue() {
    if (logged_ < checkpointPages_) return false;
    logged_ = 0;
    pool_.checkpointBesideWriter(halt_);
    return true;
}

}  // namespace kelto
