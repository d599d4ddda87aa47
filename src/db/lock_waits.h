#pragma once

namespace kelto::db {

// How a connection waits for a lock another process holds (a backup tool, a second program):
// up to its busy timeout, in short sleeps, and not at all once the program has begun to quit,
// so that a save waiting there cannot hold up the end.
void waitForLocks(void* sqliteHandle, int timeoutMs);

// From now on, for every connection of this process, a lock held elsewhere is an error at once.
void stopWaitingForLocks();
bool stoppedWaitingForLocks();

}  // namespace kelto::db
