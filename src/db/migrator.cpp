#include "db/migrator.h"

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
    for (const auto& [identifier, migration] : migrations_) {
        pool.write([&](Connection& db) {
            db.exec(kCreateTable);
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
