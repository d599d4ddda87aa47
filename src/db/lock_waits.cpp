#include "db/lock_waits.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace kelto::db {
namespace {

constexpr int kStepMs = 10;

std::atomic<bool> stopped{false};

// The context is the timeout itself, in milliseconds.
int busyHandler(void* context, int calls) {
    const auto timeoutMs = reinterpret_cast<std::intptr_t>(context);
    if (stopped.load(std::memory_order_relaxed) || calls * std::intptr_t{kStepMs} >= timeoutMs) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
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

}  // namespace kelto::db
