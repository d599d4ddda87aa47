#pragma once

#include <sqlite3.h>

#include <set>
#include <string>

namespace kelto::db::detail {

// The SQLite callbacks of one connection, used only by the thread that holds it: which tables
// a fetch reads (authorizer) and which tables committed transactions changed (update, commit
// and rollback hooks). Table names are kept in lower case.
class ConnectionHooks {
public:
    explicit ConnectionHooks(sqlite3* handle);
    ~ConnectionHooks();
    ConnectionHooks(const ConnectionHooks&) = delete;
    ConnectionHooks& operator=(const ConnectionHooks&) = delete;

    // While set, every table a statement prepared on the connection reads is added.
    void trackReads(std::set<std::string>* tables) { reads_ = tables; }
    // Tables changed by transactions committed since the last call.
    std::set<std::string> takeCommittedChanges();

private:
    static int authorize(void* self, int action, const char* a, const char* b, const char* db,
                         const char* trigger);
    static void onUpdate(void* self, int op, const char* db, const char* table, sqlite3_int64);
    static int onCommit(void* self);
    static void onRollback(void* self);

    sqlite3* handle_;
    std::set<std::string>* reads_ = nullptr;
    std::set<std::string> pending_;
    std::set<std::string> committed_;
};

}  // namespace kelto::db::detail
