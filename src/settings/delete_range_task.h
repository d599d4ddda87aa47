#pragma once

#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/data_maintenance.h"

namespace kelto {

class TrackingEngine;

// How an erasure ended: the live segments it removed, or the error that stopped it.
struct ErasureOutcome {
    std::optional<std::int64_t> count;
    std::string error;
};

// Who hears of an erasure's end, on its thread, if it still lives then.
struct ErasureListener {
    QObject* receiver;
    std::function<void(const ErasureOutcome&)> handle;
};

// Runs the erasure on `pool`. Whatever becomes of the screens that asked for it (a sheet closed
// with Escape, Settings closed), the outcome is logged and the engine forgets its open segment
// when that started in what was erased, after a failure too (steps before it have committed);
// the listeners still alive then hear of it. GUI thread.
void eraseInBackground(AppDatabase& database, TrackingEngine* tracking,
                       const DataMaintenance::Erasure& erasure, QThreadPool& pool,
                       std::vector<ErasureListener> listeners);

}  // namespace kelto
