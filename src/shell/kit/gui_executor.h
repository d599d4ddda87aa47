#pragma once

#include <QObject>

#include "db/observation.h"

namespace kelto::kit {

// An executor for db::Observation that runs its deliveries on `context`'s thread (the GUI
// thread for models and widgets), queued. Deliveries stop when `context` is destroyed, even
// if the observation outlives it.
db::Executor guiExecutor(QObject* context);

}  // namespace kelto::kit
