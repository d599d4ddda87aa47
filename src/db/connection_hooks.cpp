/*
 * Hooks SQLite's authorizer, update, commit and rollback callbacks onto one connection, with this
 * object as their context, and unhooks them in the destructor, so the handle must still be open
 * then. Update calls gather table names in pending_; a commit moves them into committed_ and a
 * rollback drops them, and takeCommittedChanges hands committed_ over and leaves it empty. The
 * authorizer adds read tables to the set given to trackReads.
 */
#include "db/connection_hooks.h"

#include <cstring>

namespace kelto::db::detail {

namespace {
std::string lowercased(const char* name) {
    std::string out(name ? name : "");
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
}  // namespace

ConnectionHooks::ConnectionHooks(sqlite3* handle) : handle_(handle) {
    // The callbacks keep this pointer, which is why copying is deleted.
    sqlite3_set_authorizer(handle_, &ConnectionHooks::authorize, this);
    sqlite3_update_hook(handle_, &ConnectionHooks::onUpdate, this);
    sqlite3_commit_hook(handle_, &ConnectionHooks::onCommit, this);
    sqlite3_rollback_hook(handle_, &ConnectionHooks::onRollback, this);
}

ConnectionHooks::~ConnectionHooks() {
    sqlite3_set_authorizer(handle_, nullptr, nullptr);
    sqlite3_update_hook(handle_, nullptr, nullptr);
    sqlite3_commit_hook(handle_, nullptr, nullptr);
    sqlite3_rollback_hook(handle_, nullptr, nullptr);
}

std::set<std::string> ConnectionHooks::takeCommittedChanges() {
    std::set<std::string> out;
    // Swapping leaves committed_ empty, so each change is reported once.
    out.swap(committed_);
    return out;
}

int ConnectionHooks::authorize(void* context, int action, const char* a, const char*, const char*,
                               const char*) {
    auto* self = static_cast<ConnectionHooks*>(context);
    // For SQLITE_READ, SQLite passes the table name as the first text argument, and calls the
    // authorizer while the statement is prepared.
    if (action == SQLITE_READ && self->reads_ && a) {
        self->reads_->insert(lowercased(a));
    } else if (action == SQLITE_DELETE && a && std::strncmp(a, "sqlite_", 7) != 0) {
        // Turns off the truncate optimisation, which deletes without calling the update hook.
        return SQLITE_IGNORE;
    }
    return SQLITE_OK;
}

void ConnectionHooks::onUpdate(void* context, int, const char*, const char* table, sqlite3_int64) {
    auto* self = static_cast<ConnectionHooks*>(context);
    self->pending_.insert(lowercased(table));
}

int ConnectionHooks::onCommit(void* context) {
    auto* self = static_cast<ConnectionHooks*>(context);
    // merge leaves in pending_ names committed_ already holds, hence the clear.
    self->committed_.merge(self->pending_);
    self->pending_.clear();
    // Zero lets the commit go ahead; non-zero would turn it into a rollback.
    return 0;
}

void ConnectionHooks::onRollback(void* context) {
    // Changes of a rolled-back transaction are never reported.
    static_cast<ConnectionHooks*>(context)->pending_.clear();
}

}  // namespace kelto::db::detail
