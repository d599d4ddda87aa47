#pragma once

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
// within it) for every access made on this thread: for work on a thread that must never wait
// (the GUI thread at start-up), which tries again later instead. Scopes nest.
class NoLockWaitsOnThisThread {
public:
    NoLockWaitsOnThisThread();
    ~NoLockWaitsOnThisThread();
    NoLockWaitsOnThisThread(const NoLockWaitsOnThisThread&) = delete;
    NoLockWaitsOnThisThread& operator=(const NoLockWaitsOnThisThread&) = delete;
};

// Whether an error is another connection's lock (SQLITE_BUSY or SQLITE_LOCKED, or a
// LockedElsewhere), which goes by itself, rather than a fault of the file or the query.
bool isLockedElsewhere(const std::exception& error);

}  // namespace kelto::db
