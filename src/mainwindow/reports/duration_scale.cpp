/*
 * Picks the localized axis title from the scale's unit.
 */
#include "mainwindow/reports/duration_scale.h"

#include "shell/kit/localization.h"

namespace kelto {

QString DurationScale::label() const { return kit::L(usesMinutes ? "Minutes" : "Hours"); }

}  // namespace kelto
