/*
 * Keeps migrations as identifier and function pairs in registration order and applies those
 * missing from db_migrations. migrate reads the applied identifiers once, then gives each missing
 * migration its own write, which creates the table if needed, checks again, runs the migration and
 * records its identifier.
 */
#include "db/migrator.h"

#include <algorithm>

namespace kelto::db {

namespace {
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS db_migrations (identifier TEXT NOT NULL PRIMARY KEY)";
}

Migrator& Migrator::registerMigration(std::string identifier, Migration migrate) {
    migrations_.emplace_back(std::move(identifier), std::move(migrate));
    return *this;
}

void Migrator::migrate(Pool& pool) const {
    // Read first: a database that needs nothing opens without the write lock, which another
    // program may hold for a while.
    const auto applied = pool.read([](Connection& db) { return appliedIdentifiers(db); });
    for (const auto& [identifier, migration] : migrations_) {
        // The list read before the writes is never updated, so an identifier registered twice
        // reaches the write both times and the recheck there skips the second.
        if (std::find(applied.begin(), applied.end(), identifier) != applied.end()) continue;
        pool.write([&](Connection& db) {
            db.exec(kCreateTable);
            // Another connection or program may have applied it since the read, so the check is
            // repeated under the write lock.
            if (fetchOne<std::int64_t>(db, "SELECT 1 FROM db_migrations WHERE identifier = ?",
                                       identifier)) {
                return;
            }
            migration(db);
            execute(db, "INSERT INTO db_migrations (identifier) VALUES (?)", identifier);
        });
    }
}

std::vector<std::string> Migrator::appliedIdentifiers(Connection& db) {
    if (!db.tableExists("db_migrations")) return {};
    return fetchAll<std::string>(db, "SELECT identifier FROM db_migrations ORDER BY rowid");
}

}  // namespace kelto::db
