#pragma once

#include "db/migrator.h"

namespace kelto::Schema {

// The 14 tables and 10 indexes of a new database.
void createInitialSchema(db::Connection& db);
// "v1" (the schema), "v2-backfill-rollups" (daily rollups of all recorded history),
// "v3-segment-interval-index" (the covering index of the reports' interval read), then
// "v4-activity-search-index" (the search's text index, filled later when there is activity).
const db::Migrator& migrator();

}  // namespace kelto::Schema
