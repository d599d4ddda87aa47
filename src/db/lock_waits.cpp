#include "db/lock_waits.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "db/error.h"

namespace kelto::db {
namespace {

constexpr int kStepMs = 10;
// What a thread that must not wait still waits: a reader's moment, never a writer's hold.
constexpr std::intptr_t kMomentMs = 200;

std::atomic<bool> stopped{false};
thread_local int noWaitScopes = 0;
// What the outermost scope on this thread has waited so far: one moment for all its accesses.
thread_local std::intptr_t scopeWaitedMs = 0;

// The context is the timeout itself, in milliseconds.
int busyHandler(void* context, int calls) {
    auto timeoutMs = reinterpret_cast<std::intptr_t>(context);
    const bool inScope = noWaitScopes > 0;
    if (stopped.load(std::memory_order_relaxed) || calls * std::intptr_t{kStepMs} >= timeoutMs ||
        (inScope && scopeWaitedMs >= kMomentMs)) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    if (inScope) scopeWaitedMs += kStepMs;
    return stopped.load(std::memory_order_relaxed) ? 0 : 1;
}

}  // namespace

void waitForLocks(void* sqliteHandle, int timeoutMs) {
    sqlite3_busy_handler(static_cast<sqlite3*>(sqliteHandle), &busyHandler,
                         reinterpret_cast<void*>(static_cast<std::intptr_t>(timeoutMs)));
}

void stopWaitingForLocks() {
    stopped.store(true, std::memory_order_relaxed);
}

bool stoppedWaitingForLocks() {
    return stopped.load(std::memory_order_relaxed);
}

NoLockWaitsOnThisThread::NoLockWaitsOnThisThread() {
    if (noWaitScopes++ == 0) scopeWaitedMs = 0;
}

NoLockWaitsOnThisThread::~NoLockWaitsOnThisThread() { --noWaitScopes; }

std::chrono::milliseconds NoLockWaitsOnThisThread::waited() {
    return std::chrono::milliseconds(scopeWaitedMs);
}

bool isLockedElsewhere(const std::exception& error) {
    if (dynamic_cast<const LockedElsewhere*>(&error)) return true;
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
    if (!sqlite) return false;
    const int code = sqlite->getErrorCode() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

}  // namespace kelto::db
