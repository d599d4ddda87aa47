#pragma once

#include <chrono>
#include <exception>

namespace kelto::db {

// How a connection waits for a lock another process holds (a backup tool, a second program):
// up to its busy timeout, in short sleeps, and not at all once the program has begun to quit,
// so that a save waiting there cannot hold up the end.
void waitForLocks(void* sqliteHandle, int timeoutMs);

// From now on, for every connection of this process, a lock held elsewhere is an error at once.
void stopWaitingForLocks();
bool stoppedWaitingForLocks();

// While one lives, a lock held elsewhere is an error after a moment (a reader's lock goes
// within it) for the accesses made on this thread, the moment shared by all of them: once it
// has passed, every later one fails at once. For work on a thread that must never wait (the GUI
// thread at start-up), which tries again later instead. Scopes nest; the outermost one begins a
// new moment.
class NoLockWaitsOnThisThread {
public:
    NoLockWaitsOnThisThread();
    ~NoLockWaitsOnThisThread();
    NoLockWaitsOnThisThread(const NoLockWaitsOnThisThread&) = delete;
    // How long the accesses of this thread have waited for locks since the outermost scope
    // began: at most the moment.
    static std::chrono::milliseconds waited();
    NoLockWaitsOnThisThread& operator=(const NoLockWaitsOnThisThread&) = delete;
};

// Whether an error is another connection's lock (SQLITE_BUSY or SQLITE_LOCKED, or a
// LockedElsewhere), which goes by itself, rather than a fault of the file or the query.
bool isLockedElsewhere(const std::exception& error);

}  // namespace kelto::db
