#pragma once

#include <functional>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// The wall clock and the user's current calendar of the menu bar's models, read anew at each
// use; tests hand in fixed ones.
struct ModelClock {
    std::function<Date()> now = currentDate;
    std::function<Calendar()> calendar = Calendar::current;
};

}  // namespace kelto
