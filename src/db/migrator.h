#pragma once

// Named schema migrations, applied once each in registration order, each in its own write
// transaction that also records its identifier in the table "db_migrations".

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/pool.h"

namespace kelto::db {

class Migrator {
public:
    using Migration = std::function<void(Connection&)>;

    Migrator& registerMigration(std::string identifier, Migration migrate);
    // Applies the migrations not yet recorded (a database that has them all is only read); a
    // failing one is rolled back, not recorded, and its error thrown (those after it are not
    // tried).
    void migrate(Pool& pool) const;
    // The identifiers recorded in the database, in the order they were applied.
    static std::vector<std::string> appliedIdentifiers(Connection& db);

private:
    std::vector<std::pair<std::string, Migration>> migrations_;
};

}  // namespace kelto::db
