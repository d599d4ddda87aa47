#pragma once

class QThreadPool;

namespace kelto::kit {

// The worker threads of the screens' reads and slow store calls, at low priority so the GUI
// thread and the tracking engine come first. Lives as long as the application object.
QThreadPool& backgroundPool();

// A low-priority thread of its own, one task at a time, for work that may take long (a heavy
// file, a runaway pattern) and must never hold the background pool's few threads. Lives as long
// as the application object.
QThreadPool* newLane();

}  // namespace kelto::kit
