#pragma once

class QThreadPool;

namespace kelto::kit {

// The worker threads of the screens' reads and slow store calls, at low priority so the GUI
// thread and the tracking engine come first. Lives as long as the application object.
QThreadPool& backgroundPool();

}  // namespace kelto::kit
